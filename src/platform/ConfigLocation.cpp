#include "ConfigLocation.h"

#include "Text.h"
#include "core/ConfigFolder.h"

#include <QCoreApplication>
#include <filesystem>
#include <system_error>

std::string ConfigFilePathFor(const std::string &executable, const std::string &extension)
{
    const std::filesystem::path path(executable);
    const std::string stem = path.stem().string();
    const std::string baseName = stem.empty() ? "pelmora" : stem;
    const std::string folder = ConfigFolder(path.parent_path().string(), baseName);
    // A folder that cannot be made shows up as the error of the first read or write.
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return folder + "/" + baseName + extension;
}

std::string ConfigFilePath(const std::string &extension)
{
    return ConfigFilePathFor(ToBytes(QCoreApplication::applicationFilePath()), extension);
}
