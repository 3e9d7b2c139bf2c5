#pragma once

// The program's version texts, read from the version block an executable carries.

#include <QObject>
#include <QString>
#include <string>

// Name of the ELF section that holds the version block.
inline constexpr const char *VersionSectionName = ".pelmora_version";

class TAboutDialog : public QObject
{
    Q_OBJECT
public:
    // Reads the running executable's version block.
    explicit TAboutDialog(QObject *owner = nullptr);

    // Fills the texts that are still empty from the first translation of the file's block.
    void ReadVersionInfo(const std::string &path);
    // FileVersion without its last "." part: "1.1.1.8" gives "1.1.1".
    QString GetShortVersion() const;

    QString CompanyName, FileDescription, FileVersion, InternalName, Copyright, TradeMarks,
        OriginalFilename, ProductName, ProductVersion, Comments;
    QString Caption;
};
