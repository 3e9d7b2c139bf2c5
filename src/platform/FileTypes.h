#pragma once

// Icons and type names of listed entries as the desktop shows them ("MPEG-4 video"). A view
// asks at every repaint, so each is looked up once per extension and kept. GUI thread only.

#include <QIcon>
#include <QString>
#include <string>
#include <string_view>
#include <unordered_map>

class TFileTypes
{
  public:
    struct Info
    {
        QIcon Icon;
        QString TypeName;
    };

    // The entry's icon and type name by its name's extension (the part from the last full
    // stop on, letter case ignored), or the folder's for a folder. A type the desktop does
    // not know is named after the extension ("MP4 File"). Average constant time after the
    // first lookup of an extension. The entry stays where it is for the object's life, so
    // callers may keep its address.
    const Info &Lookup(std::string_view name, bool isFolder);

  private:
    static Info FileInfo(std::string_view name);
    static Info FolderInfo();

    std::unordered_map<std::string, Info> m_byExt;
};
