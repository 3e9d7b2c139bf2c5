#pragma once

// Bytes that the user edits as text (a name, a prefix). Bytes that are not valid UTF-8 show
// as U+FFFD, which cannot be turned back into them; so the parts of the text the user did not
// touch keep their original bytes, and only what was typed is converted.

#include <QString>
#include <string>
#include <vector>

class TEditedBytes
{
  public:
    explicit TEditedBytes(std::string bytes);

    // The text to show: each valid UTF-8 character decoded, each other byte as U+FFFD.
    const QString &Text() const { return m_text; }

    // The bytes the edited text stands for: the original bytes when it equals Text();
    // otherwise the original bytes of the longest beginning and end it shares with Text()
    // (whole characters, not overlapping), with the typed middle converted by ToBytes.
    // Linear in the length of the text.
    std::string BytesOf(const QString &edited) const;

  private:
    struct Boundary
    {
        qsizetype textAt; // offset in Text(), in UTF-16 units
        std::size_t byteAt;
    };

    // The last boundary at or before textAt (boundaries are ascending).
    const Boundary &BoundaryAtOrBefore(qsizetype textAt) const;

    std::string m_bytes;
    QString m_text;
    std::vector<Boundary> m_boundaries; // between characters, from 0 to the end
};
