#include "parser/ParserService.h"

#include "parser/Frame.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Room for FFmpeg's decoders at the largest picture they may make, and for libarchive.
constexpr rlim_t addressSpaceBytes = rlim_t(1) << 30;
// Processor time one request may take; the client's clock usually ends it sooner.
constexpr rlim_t cpuSecondsPerRequest = 20;

void LimitThisProcess(int argc, char **argv)
{
    // Killed when the process that asks goes, however it goes; orphaned already, it ends.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (argc > 1 && ::getppid() != pid_t(std::atoll(argv[1])))
        std::_Exit(1);
    ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer reserves terabytes of address space for its shadow memory, so a limit
    // of the address space would stop it at its start; the sanitized build goes without.
#else
    const rlimit space{addressSpaceBytes, addressSpaceBytes};
    ::setrlimit(RLIMIT_AS, &space);
#endif
}

// The processor time used so far plus one request's worth, as the soft limit (SIGXCPU ends
// the process past it); the hard limit stays, so it can be raised again for the next.
void LimitNextRequest()
{
    rusage used{};
    ::getrusage(RUSAGE_SELF, &used);
    rlimit cpu{};
    ::getrlimit(RLIMIT_CPU, &cpu);
    const rlim_t soft =
        rlim_t(used.ru_utime.tv_sec + used.ru_stime.tv_sec) + 1 + cpuSecondsPerRequest;
    cpu.rlim_cur = cpu.rlim_max == RLIM_INFINITY ? soft : std::min(soft, cpu.rlim_max);
    ::setrlimit(RLIMIT_CPU, &cpu);
}

bool ReadAll(int fd, char *into, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::read(fd, into, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        into += n;
        size -= size_t(n);
    }
    return true;
}

bool WriteAll(int fd, const std::string &bytes)
{
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// The requests' channel, moved off the standard descriptors: what a library prints can then
// never be taken for an answer.
int TakeDescriptor(int standard)
{
    const int taken = ::fcntl(standard, F_DUPFD_CLOEXEC, 3);
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null >= 0) {
        ::dup2(null, standard);
        ::close(null);
    }
    return taken;
}

class TChannelProgress : public TParseProgress
{
  public:
    TChannelProgress(int in, int out) : m_in(in), m_out(out) {}

    void Send(const std::string &message) override
    {
        std::uint32_t length = 0;
        char tag = 0;
        if (!WriteAll(m_out, Frame(asProgress, message)) ||
            !ReadAll(m_in, reinterpret_cast<char *>(&length), sizeof length) || length != 1 ||
            !ReadAll(m_in, &tag, 1))
            std::_Exit(0);  // the client has gone or broken the exchange
        LimitNextRequest(); // a request that makes progress may go on
    }

  private:
    int m_in, m_out;
};

} // namespace

int ServeParseRequests(const std::map<TParseKind, TParseHandler> &handlers, int argc, char **argv)
{
    LimitThisProcess(argc, argv);
    ::signal(SIGPIPE, SIG_IGN);
    const int in = TakeDescriptor(STDIN_FILENO);
    const int out = TakeDescriptor(STDOUT_FILENO);
    if (in < 0 || out < 0)
        return 1;
    for (;;) {
        std::uint32_t length = 0;
        if (!ReadAll(in, reinterpret_cast<char *>(&length), sizeof length))
            return 0; // the client has gone
        if (length == 0 || length > kMaxFrameBytes)
            return 1;
        std::string request(length, '\0');
        if (!ReadAll(in, request.data(), request.size()))
            return 1;
        const auto found = handlers.find(TParseKind(std::uint8_t(request[0])));
        std::string answer;
        if (found == handlers.end())
            answer = Frame(asUnknownKind, {});
        else {
            LimitNextRequest();
            TChannelProgress progress(in, out);
            answer =
                Frame(asAnswered, found->second(std::string_view(request).substr(1), progress));
        }
        if (!WriteAll(out, answer))
            return 0;
    }
}
