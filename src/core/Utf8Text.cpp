/*
 * Steps through every raw match of part and returns the first whose first byte is not a UTF-8
 * continuation byte.
 */
#include "core/Utf8Text.h"

size_t FindAtCharBoundary(std::string_view text, std::string_view part, size_t from)
{
    for (size_t pos = text.find(part, from); pos != std::string_view::npos;
         pos = text.find(part, pos + 1)) {
        if (pos == text.size() || IsCharStart(static_cast<unsigned char>(text[pos])))
            return pos;
    }
    return std::string_view::npos;
}
