/*
 * Picks the configuration folder in order: an environment override, then the program folder when a
 * regular settings file is already there, then an absolute XDG_CONFIG_HOME, then HOME's .config;
 * an empty variable counts as unset.
 */
#include "core/ConfigFolder.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An unset variable reads as empty, so callers need only test emptiness.
std::string Environment(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

} // namespace

std::string ConfigFolder(const std::string &programFolder, const std::string &baseName)
{
    if (const std::string fromEnvironment = Environment("PELMORA_CONFIG_DIR");
        !fromEnvironment.empty())
        return fromEnvironment;
    struct stat settings;
    if (!programFolder.empty() &&
        ::stat((programFolder + "/" + baseName + ".ini").c_str(), &settings) == 0 &&
        S_ISREG(settings.st_mode))
        return programFolder;
    // A relative XDG path is invalid by the base-directory rules and is ignored.
    if (const std::string xdg = Environment("XDG_CONFIG_HOME"); !xdg.empty() && xdg[0] == '/')
        return xdg + "/pelmora";
    return Environment("HOME") + "/.config/pelmora";
}

std::string ProgramFolder()
{
    std::string path(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    // readlink writes no terminating zero, and a result that fills the whole buffer may be cut
    // short, so it is refused.
    if (length <= 0 || size_t(length) >= path.size())
        return "";
    path.resize(size_t(length));
    return path.substr(0, path.rfind('/'));
}
