#include "CommandLineFolder.h"

#include <filesystem>
#include <system_error>

std::string CommandLineFolder(int argc, char **argv)
{
    if (argc < 2 || !*argv[1])
        return {};
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(argv[1], error);
    if (error || !std::filesystem::is_directory(absolute, error))
        return {};
    // Lexically, so a folder reached through a link keeps the path the user gave.
    std::string folder = absolute.lexically_normal().string();
    if (folder.back() != '/')
        folder += '/';
    return folder;
}
