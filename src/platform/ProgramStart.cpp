#include "ProgramStart.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// fork/exec by hand rather than QProcess, which takes the program and its arguments as text
// and so loses the bytes of a name that is not valid UTF-8.

namespace {

// The files execvp would try, in its order.
std::vector<std::string> Candidates(const std::string &program)
{
    if (program.find('/') != std::string::npos)
        return {program};
    const char *path = std::getenv("PATH");
    const std::string folders = path ? path : "/bin:/usr/bin";
    std::vector<std::string> candidates;
    for (std::size_t start = 0;;) {
        const std::size_t colon = folders.find(':', start);
        const std::string folder = folders.substr(start, colon - start);
        candidates.push_back((folder.empty() ? "." : folder) + "/" + program);
        if (colon == std::string::npos)
            break;
        start = colon + 1;
    }
    return candidates;
}

// Runs in the started program's process between fork and exec, so only async-signal-safe
// calls: every signal back to its default (a handler of ours must not run there), then
// unblocked.
void ResetSignals()
{
    struct sigaction byDefault = {};
    byDefault.sa_handler = SIG_DFL;
    for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber)
        ::sigaction(signalNumber, &byDefault, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

// The grandchild: tries each candidate like execvp (a missing file or a folder in PATH that
// is not one goes on with the next; a refused one is remembered) and returns the errno to
// report when none started.
int Exec(const std::vector<std::string> &candidates, char *const argv[])
{
    int reported = ENOENT;
    for (const std::string &candidate : candidates) {
        ::execve(candidate.c_str(), argv, environ);
        if (errno == EACCES)
            reported = EACCES;
        else if (errno != ENOENT && errno != ENOTDIR && errno != ESTALE)
            return errno;
    }
    return reported;
}

void WriteError(int fd, int error)
{
    [[maybe_unused]] const ssize_t written = ::write(fd, &error, sizeof error);
}

[[noreturn]] void ThrowCannotStart(const std::string &program, const std::string &reason)
{
    throw std::runtime_error("Cannot start \"" + program + "\": " + reason);
}

} // namespace

void StartDetached(const std::string &program, const std::vector<std::string> &arguments)
{
    if (program.empty())
        ThrowCannotStart(program, "No program defined");

    // Everything the children need is made before fork: they may not allocate.
    const std::vector<std::string> candidates = Candidates(program);
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(program.c_str()));
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);

    // The grandchild writes its errno here when exec fails; a successful exec closes it.
    int errorPipe[2];
    if (::pipe2(errorPipe, O_CLOEXEC) != 0)
        ThrowCannotStart(program, std::strerror(errno));

    // No signal may reach a handler of ours in the children before they reset them.
    sigset_t all, saved;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &saved);
    const pid_t child = ::fork();
    if (child == 0) {
        // The child leaves at once, so the grandchild (the program) belongs to init or the
        // nearest subreaper, which reap it: no zombie of ours.
        ::close(errorPipe[0]);
        ResetSignals();
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild < 0)
            WriteError(errorPipe[1], errno);
        if (grandchild != 0)
            ::_exit(0);
        WriteError(errorPipe[1], Exec(candidates, argv.data()));
        ::_exit(127);
    }
    const int forkError = errno;
    ::pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    ::close(errorPipe[1]);
    if (child < 0) {
        ::close(errorPipe[0]);
        ThrowCannotStart(program, std::strerror(forkError));
    }
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t got;
    while ((got = ::read(errorPipe[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    ::close(errorPipe[0]);
    if (got == ssize_t(sizeof error))
        ThrowCannotStart(program, std::strerror(error));
}

bool ProgramInstalled(const std::string &program)
{
    if (program.empty())
        return false;
    for (const std::string &candidate : Candidates(program)) {
        struct stat info;
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0)
            return true;
    }
    return false;
}
