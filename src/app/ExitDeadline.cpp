/*
 * A deadline thread waits up to limit for Finish. When Finish comes first it returns. Otherwise it
 * runs the last words and ends the process while still holding the mutex.
 */
#include "app/ExitDeadline.h"

#include <unistd.h>

TExitDeadline::TExitDeadline(std::chrono::milliseconds limit, std::function<void()> lastWords,
                             int exitCode)
    : m_lastWords(std::move(lastWords))
{
    m_thread = std::thread([this, limit, exitCode] {
        std::unique_lock lock(m_mutex);
        if (m_finished.wait_for(lock, limit, [this] { return m_done; }))
            return;
        // Held to the end: Finish, come meanwhile, waits for the process to end.
        m_lastWords();
        ::_exit(exitCode);
    });
}

TExitDeadline::~TExitDeadline()
{
    Finish();
}

void TExitDeadline::Finish()
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_done)
            return;
        m_done = true;
    }
    m_finished.notify_all();
    // Joined before the last words run here, so they run on one thread only.
    m_thread.join();
    m_lastWords();
}
