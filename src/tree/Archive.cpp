#include "Archive.h"

#include <algorithm>
#include <cctype>

namespace {

std::string LowerAscii(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::string Extension(const std::string &path)
{
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return path.substr(dot);
}

} // namespace

int TArchiveFile::ArchiveKind(const std::string &path) const
{
    const std::string extension = LowerAscii(Extension(path));
    if (extension == ".lzh")
        return akLzh;
    for (const std::string &zipExtension : FZipExts)
        if (extension == LowerAscii(zipExtension))
            return akZip;
    return akNone;
}

bool TArchiveFile::IsArchive(const std::string &path) const
{
    const int kind = ArchiveKind(path);
    return kind != akNone && (FAvailable & unsigned(kind)) != 0;
}

void TArchiveFile::OpenPath(const std::string &path)
{
    if (path == FFolder)
        return;
    if (!FArchiveName.empty())
        ClearFolder("*");
    if (IsArchive(path)) {
        FFolder = FTempFolder;
        Extract(path);
        FArchiveName = path;
    } else {
        FFolder = path;
        FArchiveName.clear();
    }
}

void TArchiveFile::ClearFolder(const std::string &)
{
    // Nothing is ever extracted without a reader, so there is nothing to remove.
}

std::string TArchiveFile::ExtractPattern() const
{
    std::string pattern = FExtFilter;
    std::replace(pattern.begin(), pattern.end(), ';', ' ');
    const size_t first = pattern.find_first_not_of(' ');
    const size_t last = pattern.find_last_not_of(' ');
    pattern = first == std::string::npos ? std::string() : pattern.substr(first, last - first + 1);
    std::string result;
    for (char c : pattern)
        result += c == '.' ? std::string("*.") : std::string(1, c);
    return result;
}

bool TArchiveFile::Extract(const std::string &)
{
    return false;
}
