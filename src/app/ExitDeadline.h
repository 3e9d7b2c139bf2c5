#pragma once

// The process ends soon after its window, whatever its threads are doing. A thread stuck in a
// library call (an archive decoder that loops, a read from a network volume that hangs) can be
// neither stopped nor joined, and Qt must not destroy the object of a thread still running; so
// once the window's state is in the settings, a deadline is set. Should the shut-down not be
// over by then, the last words (writing the settings) run on the deadline's own thread and the
// process ends at once with _exit, leaving the stuck thread, and whatever it holds, to the
// system. Child processes (the parsers) die with it.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class TExitDeadline
{
  public:
    // The shut-down the deadline limits begins now.
    TExitDeadline(std::chrono::milliseconds limit, std::function<void()> lastWords, int exitCode);
    // Calls Finish when it was not called.
    ~TExitDeadline();
    TExitDeadline(const TExitDeadline &) = delete;
    TExitDeadline &operator=(const TExitDeadline &) = delete;

    // The shut-down is over: the last words run here and the deadline is off. Should the
    // deadline have passed meanwhile, the process ends while they run there instead.
    void Finish();

  private:
    std::function<void()> m_lastWords;
    std::mutex m_mutex;
    std::condition_variable m_finished;
    bool m_done = false;
    std::thread m_thread;
};
