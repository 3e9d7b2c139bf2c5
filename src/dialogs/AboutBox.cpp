/*
 * Reads an executable's version block from a named ELF section and fills TAboutDialog's texts from
 * it. readVersionSection loads the whole file, checks the ELF64 header and walks the section
 * headers, comparing each name with VersionSectionName. parseBlock splits that section into
 * query=value pairs. ReadVersionInfo looks up each key under the first language and code page
 * listed in the translation entry. The constructor does this for the running program's own path.
 */
#include "AboutBox.h"

#include <QCoreApplication>
#include <QFile>
#include <cstring>
#include <elf.h>
#include <map>

namespace {

// The section's bytes, or an empty text when the file is no 64-bit ELF file or lacks it.
QByteArray readVersionSection(const std::string &path)
{
    QFile file(QString::fromLocal8Bit(path.c_str()));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    const auto size = size_t(bytes.size());
    const char *data = bytes.constData();
    Elf64_Ehdr header;
    if (size < sizeof header)
        return {};
    std::memcpy(&header, data, sizeof header);
    // Only a 64-bit ELF file whose section header size matches Elf64_Shdr and whose name-table
    // index is within the section count is read.
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
        header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shstrndx >= header.e_shnum)
        return {};
    // Reads the section header at index. It succeeds only when the header lies inside the file and
    // the section's data range fits inside it. The range is checked as sh_size <= size -
    // sh_offset, so the sum is never formed.
    auto sectionAt = [&](size_t index, Elf64_Shdr &section) {
        const size_t offset = header.e_shoff + index * sizeof section;
        if (header.e_shoff > size || offset + sizeof section > size)
            return false;
        std::memcpy(&section, data + offset, sizeof section);
        return section.sh_offset <= size && section.sh_size <= size - section.sh_offset;
    };
    Elf64_Shdr names;
    if (!sectionAt(header.e_shstrndx, names))
        return {};
    for (size_t i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr section;
        // A section with an unreadable header or an out-of-range name is skipped, and the search
        // goes on.
        if (!sectionAt(i, section) || section.sh_name >= names.sh_size)
            continue;
        const char *name = data + names.sh_offset + section.sh_name;
        const size_t room = names.sh_size - section.sh_name;
        // The name must end inside the name table before strcmp may read it.
        if (strnlen(name, room) < room && std::strcmp(name, VersionSectionName) == 0)
            return bytes.mid(qsizetype(section.sh_offset), qsizetype(section.sh_size));
    }
    return {};
}

// The block is "query=value" lines; a query names a value as "\VarFileInfo\Translation"
// (language and code page pairs as eight hexadecimal digits each, blank-separated) or
// "\StringFileInfo\<language><code page>\<key>".
std::map<QString, QString> parseBlock(const QByteArray &block)
{
    std::map<QString, QString> values;
    for (const QByteArray &line : block.split('\n')) {
        // A line with no "=" or starting with one is dropped. emplace keeps the first value of a
        // repeated query.
        const int equals = line.indexOf('=');
        if (equals > 0)
            values.emplace(QString::fromUtf8(line.left(equals)),
                           QString::fromUtf8(line.mid(equals + 1)));
    }
    return values;
}

} // namespace

TAboutDialog::TAboutDialog(QObject *owner) : QObject(owner)
{
    ReadVersionInfo(QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString());
    Caption = QCoreApplication::applicationName();
}

void TAboutDialog::ReadVersionInfo(const std::string &path)
{
    const QByteArray block = readVersionSection(path);
    if (!block.isEmpty()) {
        const auto values = parseBlock(block);
        const auto translation = values.find(QStringLiteral("\\VarFileInfo\\Translation"));
        const QString first =
            translation == values.end() ? QString() : translation->second.section(' ', 0, 0);
        if (!first.isEmpty()) {
            // The lookup uses upper-case hex digits, so a translation written "040904b0" finds its
            // keys under "\StringFileInfo\040904B0\".
            const QString prefix = "\\StringFileInfo\\" + first.toUpper() + "\\";
            const std::pair<QString *, const char *> keys[] = {
                {&CompanyName, "CompanyName"},   {&FileDescription, "FileDescription"},
                {&FileVersion, "FileVersion"},   {&InternalName, "InternalName"},
                {&Copyright, "LegalCopyright"},  {&TradeMarks, "LegalTradeMarks"},
                {&OriginalFilename, "OriginalFilename"}, {&ProductName, "ProductName"},
                {&ProductVersion, "ProductVersion"}, {&Comments, "Comments"}};
            for (const auto &[text, key] : keys) {
                const auto found = values.find(prefix + key);
                // A text that already holds something is left alone, so a second call cannot
                // overwrite the first file's values.
                if (text->isEmpty() && found != values.end())
                    *text = found->second;
            }
        }
    }
    // A written "\n" in the comments becomes a line break of the same length.
    Comments.replace(QStringLiteral("\\n"), QStringLiteral("\r\n"));
}

QString TAboutDialog::GetShortVersion() const
{
    // "2.0" gives "2"; a version with no dot is returned whole.
    const int dot = FileVersion.lastIndexOf('.');
    return dot < 0 ? FileVersion : FileVersion.left(dot);
}
