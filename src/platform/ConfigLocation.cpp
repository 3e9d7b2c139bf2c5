#include "ConfigLocation.h"

#include "Text.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

std::string configFolder(const std::filesystem::path &executable, const std::string &baseName)
{
    const char *fromEnvironment = std::getenv("PELMORA_CONFIG_DIR");
    if (fromEnvironment && *fromEnvironment)
        return fromEnvironment;
    const std::filesystem::path beside = executable.parent_path();
    std::error_code error;
    if (std::filesystem::is_regular_file(beside / (baseName + ".ini"), error))
        return beside.string();
    // $XDG_CONFIG_HOME, else ~/.config.
    return ToBytes(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)) +
           "/pelmora";
}

} // namespace

std::string ConfigFilePathFor(const std::string &executable, const std::string &extension)
{
    const std::filesystem::path path(executable);
    const std::string stem = path.stem().string();
    const std::string baseName = stem.empty() ? "pelmora" : stem;
    const std::string folder = configFolder(path, baseName);
    // A folder that cannot be made shows up as the error of the first read or write.
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return folder + "/" + baseName + extension;
}

std::string ConfigFilePath(const std::string &extension)
{
    return ConfigFilePathFor(ToBytes(QCoreApplication::applicationFilePath()), extension);
}
