#include "FileTypes.h"

#include "Text.h"
#include "core/StrLibs.h"

#include <QFileIconProvider>
#include <QMimeDatabase>

namespace {

// Keys of the cache: extensions with A-Z lowered; the folder's key cannot be an extension.
constexpr const char *folderKey = "/";

} // namespace

const TFileTypes::Info &TFileTypes::Lookup(std::string_view name, bool isFolder)
{
    const std::string key = isFolder ? std::string(folderKey) : AsciiLower(ExtOf(name));
    auto found = m_byExt.find(key);
    if (found == m_byExt.end())
        found = m_byExt.emplace(key, isFolder ? FolderInfo() : FileInfo(name)).first;
    return found->second;
}

TFileTypes::Info TFileTypes::FileInfo(std::string_view name)
{
    static const QMimeDatabase mimeTypes;
    static const QFileIconProvider icons;
    const std::string_view ext = ExtOf(name);
    // By the extension alone: the file is never opened, and one answer serves every file
    // with this extension.
    const QMimeType mime = ext.empty() ? QMimeType()
                                       : mimeTypes.mimeTypeForFile(ToDisplay("x" + AsciiLower(ext)),
                                                                   QMimeDatabase::MatchExtension);
    if (!mime.isValid() || mime.isDefault())
        return {icons.icon(QAbstractFileIconProvider::File), ToDisplay(TypeFallbackText(name))};
    const QIcon icon = QIcon::fromTheme(
        mime.iconName(),
        QIcon::fromTheme(mime.genericIconName(), icons.icon(QAbstractFileIconProvider::File)));
    return {icon, mime.comment()};
}

TFileTypes::Info TFileTypes::FolderInfo()
{
    static const QMimeDatabase mimeTypes;
    static const QFileIconProvider icons;
    return {icons.icon(QAbstractFileIconProvider::Folder),
            mimeTypes.mimeTypeForName("inode/directory").comment()};
}
