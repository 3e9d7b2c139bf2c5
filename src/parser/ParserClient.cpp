/*
 * Runs requests in a helper parser process over a Unix socket pair. Ask starts the helper when
 * none runs, sends a framed request and reads framed replies. A progress frame is acknowledged
 * with an empty frame and restarts the time limit, until a final answer arrives. Every wait polls
 * in steps of pollMs so cancel and the deadline are seen promptly. Any outcome but a final answer
 * kills the helper, and the next Ask starts a fresh one, under a time limit held once for the
 * whole process.
 */
#include "parser/ParserClient.h"

#include "parser/Frame.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

// Shared by every client and read again for each deadline, so a change applies from the next
// request or progress message.
std::atomic<std::int64_t> timeLimitMs{TParserClient::kDefaultTimeLimit.count()};

// How often a wait looks at the cancel flag.
constexpr int pollMs = 10;

// Done: ready or complete; Closed: the peer ended or the socket failed; TimedOut: the deadline
// passed; Cancelled: stopped returned true.
enum class TWait { Done, Closed, TimedOut, Cancelled };

// Waits for the socket to be ready for events, in short steps, until the deadline or cancel.
TWait WaitFor(int fd, short events, Clock::time_point deadline,
              const TParserClient::TStopped &stopped)
{
    for (;;) {
        if (stopped())
            return TWait::Cancelled;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return TWait::TimedOut;
        pollfd entry{fd, events, 0};
        // Each poll waits the smaller of the time left and pollMs, so with 3 ms left it waits 3 ms
        // and does not overshoot the deadline.
        const int ready = ::poll(&entry, 1, int(std::min<std::int64_t>(left, pollMs)));
        // EINTR and a poll that times out both loop again, rechecking stopped and the deadline.
        if (ready < 0 && errno != EINTR)
            return TWait::Closed;
        if (ready > 0)
            return TWait::Done;
    }
}

TWait SendAll(int fd, const std::string &bytes, Clock::time_point deadline,
              const TParserClient::TStopped &stopped)
{
    for (size_t sent = 0; sent < bytes.size();) {
        if (const TWait waited = WaitFor(fd, POLLOUT, deadline, stopped); waited != TWait::Done)
            return waited;
        // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE here; MSG_DONTWAIT because poll
        // has just reported the socket ready.
        const ssize_t n =
            ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return TWait::Closed;
        sent += size_t(n);
    }
    return TWait::Done;
}

TWait ReceiveAll(int fd, char *into, size_t size, Clock::time_point deadline,
                 const TParserClient::TStopped &stopped)
{
    for (size_t got = 0; got < size;) {
        if (const TWait waited = WaitFor(fd, POLLIN, deadline, stopped); waited != TWait::Done)
            return waited;
        const ssize_t n = ::recv(fd, into + got, size - got, MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        // recv returning 0 means the helper closed its end; Closed lets Ask ask EndReason how it
        // ended.
        if (n <= 0)
            return TWait::Closed;
        got += size_t(n);
    }
    return TWait::Done;
}

} // namespace

TParserClient::~TParserClient()
{
    Kill();
}

void TParserClient::SetTimeLimit(std::chrono::milliseconds limit)
{
    timeLimitMs = limit.count();
}

std::chrono::milliseconds TParserClient::TimeLimit()
{
    return std::chrono::milliseconds(timeLimitMs.load());
}

std::string ParserProgram()
{
    // A non-empty PELMORA_PARSER names the helper; otherwise it is pelmora-parser in this
    // executable's own folder.
    if (const char *given = std::getenv("PELMORA_PARSER"); given && *given)
        return given;
    char self[PATH_MAX];
    // readlink does not add a terminating null, so length alone delimits the path.
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return "pelmora-parser";
    const std::string path(self, size_t(length));
    return path.substr(0, path.rfind('/') + 1) + "pelmora-parser";
}

bool TParserClient::Start(std::string &reason)
{
    int ends[2];
    // SOCK_CLOEXEC keeps both ends out of other children; the helper gets ends[1] only through
    // dup2, which clears that flag on the copies.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        reason = std::string("no reader: ") + std::strerror(errno);
        return false;
    }
    const std::string program = ParserProgram();
    // The helper dies with this process; it is told who that is to check it was not orphaned
    // before it could ask for that.
    const std::string parent = std::to_string(::getpid());
    std::vector<char *> argv = {const_cast<char *>(program.c_str()),
                                const_cast<char *>(parent.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
    ::posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    // Nothing else of this process (its files, the window system's connection) reaches it.
    ::posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    pid_t pid = -1;
    // The parent's copy of ends[1] is closed whatever the outcome, so once the helper exits, this
    // side reads end of file instead of waiting.
    const int spawned =
        ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    if (spawned != 0) {
        ::close(ends[0]);
        // posix_spawn returns its error number instead of setting errno.
        reason = "no reader: " + program + ": " + std::strerror(spawned);
        return false;
    }
    m_pid = pid;
    m_socket = ends[0];
    return true;
}

void TParserClient::Kill()
{
    if (m_socket >= 0)
        ::close(m_socket);
    m_socket = -1;
    // With no helper started, only the socket is closed.
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGKILL);
    // A killed process is gone at once unless the kernel holds it in a call it cannot leave;
    // it is then left to be reaped by init once this process ends.
    for (int tries = 0; tries < 100 && ::waitpid(m_pid, nullptr, WNOHANG) == 0; ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // m_pid is forgotten whether or not waitpid reaped the helper within about 200 ms (100 tries,
    // 2 ms apart), so the next Ask starts a new one.
    m_pid = -1;
}

std::string TParserClient::EndReason()
{
    // Waits up to about a second (500 tries, 2 ms apart) to tell a signal from an exit status; a
    // helper still running then keeps m_pid for Kill.
    int status = 0;
    pid_t ended = 0;
    // Its end of the socket is closed: the process is ending, if slowly on a busy machine.
    for (int tries = 0; tries < 500 && (ended = ::waitpid(m_pid, &status, WNOHANG)) == 0; ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (ended == m_pid) {
        m_pid = -1;
        if (WIFSIGNALED(status))
            return std::string("the reader crashed (") + ::strsignal(WTERMSIG(status)) + ")";
        return "the reader ended (status " + std::to_string(WEXITSTATUS(status)) + ")";
    }
    return "the reader stopped answering";
}

TParseReply TParserClient::Ask(TParseKind kind, const std::string &request, const TStopped &stopped,
                               const TProgress &progress)
{
    TParseReply reply;
    // A request stopped before it begins neither starts a helper nor touches the socket.
    if (stopped()) {
        reply.Result = TParseReply::Stopped;
        return reply;
    }
    // When Start fails, Result keeps TParseReply's default and Reason says why.
    if (m_pid < 0 && !Start(reply.Reason))
        return reply;
    // One deadline covers sending and receiving together, not each step.
    Clock::time_point deadline = Clock::now() + TimeLimit();
    TWait waited = SendAll(m_socket, Frame(std::uint8_t(kind), request), deadline, stopped);
    std::string answer;
    while (waited == TWait::Done) {
        std::uint32_t length = 0;
        waited = ReceiveAll(m_socket, reinterpret_cast<char *>(&length), sizeof length, deadline,
                            stopped);
        if (waited != TWait::Done)
            break;
        // The length counts the tag byte, so 0 is never valid, and anything past kMaxFrameBytes
        // leaves the stream out of step; the helper is killed so the next request starts clean.
        if (length == 0 || length > kMaxFrameBytes) {
            reply.Reason = "the reader answered nonsense";
            Kill();
            return reply;
        }
        answer.assign(length, '\0');
        waited = ReceiveAll(m_socket, answer.data(), answer.size(), deadline, stopped);
        // Any tag but asProgress ends the loop still Done, to be judged by the switch below.
        if (waited != TWait::Done || answer[0] != char(asProgress))
            break;
        if (progress)
            progress(std::string_view(answer).substr(1));
        // A word from the parser: the time limit counts again from here.
        deadline = Clock::now() + TimeLimit();
        // The empty acknowledgement lets the parser go on (see TAnswerStatus).
        waited = SendAll(m_socket, Frame(0, {}), deadline, stopped);
    }
    switch (waited) {
    case TWait::Done:
        // The helper keeps running for an unknown kind, since the conversation is still in step.
        if (answer[0] != char(asAnswered)) {
            reply.Reason = "the reader does not know this request";
            return reply;
        }
        reply.Result = TParseReply::Answered;
        reply.Data = answer.substr(1);
        return reply;
    case TWait::Closed:
        // EndReason waits for the helper's exit to tell a crash from an ordinary end.
        reply.Reason = EndReason();
        break;
    case TWait::TimedOut:
        reply.Result = TParseReply::TooSlow;
        reply.Reason = "took too long";
        break;
    case TWait::Cancelled:
        reply.Result = TParseReply::Stopped;
        reply.Reason = "stopped";
        break;
    }
    // Ending the helper on timeout or cancel keeps a late reply from being read as the answer to
    // the next request.
    Kill();
    return reply;
}
