// pelmora-twins: the twin groups of folders on the command line (see TwinsCommand.h).

#include "twins/TwinsCommand.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    // A standard stream the caller closed would have its number taken by the next file
    // opened (the cache, a folder), and the groups written over it. /dev/null opened for
    // reading holds the number instead: writing to it fails, and is reported.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) < 0 && errno == EBADF && ::open("/dev/null", O_RDONLY) != fd)
            return twinsUnreadable;
    }
    return RunTwinsCommand(std::vector<std::string>(argv + 1, argv + argc), stdout, stderr);
}
