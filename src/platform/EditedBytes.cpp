#include "EditedBytes.h"

#include "Text.h"

#include <algorithm>
#include <string_view>

namespace {

// Length of the valid UTF-8 character at text[at], or 0 when none begins there (overlong
// forms, surrogates and code points above U+10FFFF are not valid).
std::size_t CharLengthAt(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else
        return 0;
    if (at + length > text.size() || byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (std::size_t i = at + 2; i < at + length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
    }
    return length;
}

} // namespace

TEditedBytes::TEditedBytes(std::string bytes) : m_bytes(std::move(bytes))
{
    m_boundaries.push_back({0, 0});
    for (std::size_t at = 0; at < m_bytes.size();) {
        const std::size_t length = CharLengthAt(m_bytes, at);
        if (length == 0)
            m_text += QChar(QChar::ReplacementCharacter);
        else
            m_text += QString::fromUtf8(m_bytes.data() + at, qsizetype(length));
        at += std::max<std::size_t>(length, 1);
        m_boundaries.push_back({m_text.size(), at});
    }
}

const TEditedBytes::Boundary &TEditedBytes::BoundaryAtOrBefore(qsizetype textAt) const
{
    const auto after = std::upper_bound(
        m_boundaries.begin(), m_boundaries.end(), textAt,
        [](qsizetype at, const Boundary &boundary) { return at < boundary.textAt; });
    return *(after - 1);
}

std::string TEditedBytes::BytesOf(const QString &edited) const
{
    if (edited == m_text)
        return m_bytes;
    const qsizetype shorter = std::min(edited.size(), m_text.size());
    qsizetype same = 0;
    while (same < shorter && edited[same] == m_text[same])
        ++same;
    const Boundary &begin = BoundaryAtOrBefore(same);
    // The shared end may not reach into the shared beginning of either text.
    qsizetype sameEnd = 0;
    while (sameEnd < shorter - begin.textAt &&
           edited[edited.size() - 1 - sameEnd] == m_text[m_text.size() - 1 - sameEnd])
        ++sameEnd;
    // The end begins on a boundary too: the first one at or after its start.
    qsizetype endAt = m_text.size() - sameEnd;
    const Boundary *end = &BoundaryAtOrBefore(endAt);
    if (end->textAt < endAt)
        ++end;
    const qsizetype keptEnd = m_text.size() - end->textAt;
    const QString typed = edited.mid(begin.textAt, edited.size() - begin.textAt - keptEnd);
    return m_bytes.substr(0, begin.byteAt) + ToBytes(typed) + m_bytes.substr(end->byteAt);
}
