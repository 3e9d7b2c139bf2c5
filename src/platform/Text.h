#pragma once

// Names and paths are kept as the exact bytes the file system gave; QString is for display
// and for what the user types.

#include <QFile>
#include <QString>
#include <string>

// For display: invalid UTF-8 shows as the replacement character, the bytes stay untouched.
inline QString ToDisplay(const std::string &bytes)
{
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

// Text typed or chosen by the user, as file-system bytes.
inline std::string ToBytes(const QString &text)
{
    const QByteArray encoded = QFile::encodeName(text);
    return std::string(encoded.constData(), size_t(encoded.size()));
}
