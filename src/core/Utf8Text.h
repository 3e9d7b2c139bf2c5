#pragma once

// Byte-string text in UTF-8: substring tests that count only matches beginning on a
// character boundary, so a search never matches the inside of a multi-byte character.

#include <cstddef>
#include <string_view>

// Whether the byte can begin a character (it is not a UTF-8 continuation byte).
inline bool IsCharStart(unsigned char byte)
{
    return (byte & 0xC0) != 0x80;
}

// Position of the first occurrence of part in text that begins on a character boundary, or
// npos. An empty part is found at 0.
size_t FindAtCharBoundary(std::string_view text, std::string_view part, size_t from = 0);

inline bool ContainsAtCharBoundary(std::string_view text, std::string_view part)
{
    return FindAtCharBoundary(text, part) != std::string_view::npos;
}
