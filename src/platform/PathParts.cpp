/*
 * Takes paths apart by string operations alone and never touches the file system.
 */
#include "PathParts.h"

namespace PathParts {

std::string WithSlash(std::string path)
{
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

std::string WithoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string BaseName(const std::string &path)
{
    const std::string trimmed = WithoutTrailingSlashes(path);
    // With no "/" left, rfind gives npos, and npos + 1 wraps to 0, so the whole string returns;
    // "/a/b/" trims to "/a/b" and yields "b".
    return trimmed.substr(trimmed.rfind('/') + 1);
}

std::string ParentFolder(const std::string &path)
{
    const std::string trimmed = WithoutTrailingSlashes(path);
    return trimmed.substr(0, trimmed.rfind('/') + 1);
}

} // namespace PathParts
