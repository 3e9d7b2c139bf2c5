#pragma once

// Number, size, date and attribute texts of the file list, independent of any widget.

#include <cstdint>
#include <string>
#include <string_view>

// "0" for n <= 0; otherwise the digits with a comma before every group of three from the
// right: 1234567 gives "1,234,567".
std::string IntToCommaStr(std::int64_t n);

// A size given in KB as KB up to 2047 KB, MB up to 2047 MB and GB above, with one or two
// decimals when the remainder is 10 KB (or MB) or more: 5632 gives "5.50 MB".
std::string SizeText(std::uint64_t kb);

// The extension of a name: from its last full stop on, full stop included; empty without one.
std::string_view ExtOf(std::string_view name);
// The name without its extension.
std::string_view NameWithoutExt(std::string_view name);
// The name itself for number 1, then "stem.2.ext", "stem.3.ext" and so on, for a file that
// must not take the place of another of its name. The stem is cut on a character boundary
// where needed, so that the result followed by `reserved` more bytes still fits in one name
// (NAME_MAX). An extension longer than half the room counts as part of the stem.
std::string NumberedName(std::string_view name, int number, size_t reserved = 0);
// Only the ASCII letters a-z are changed, so multi-byte characters stay intact.
std::string AsciiUpper(std::string_view text);
// The letters A to Z lowered; other bytes, those of multi-byte characters among them, stay.
std::string AsciiLower(std::string_view text);

// A packed local time as "yyyy/mm/dd hh:nn"; empty when the fields are not a valid date.
std::string DateText(std::uint32_t packedTime);

// The ATTR cell: "H " for a hidden entry, otherwise two blanks, then the size mark character
// (0 a blank, 1 "=", 2 "*").
std::string AttrText(std::uint32_t attr, int sizeMark);

// The Size cell: whole KB with commas and " KB", bytes and " B" below 1 KB; empty for
// folders and volume labels.
std::string SizeCellText(std::uint32_t attr, std::int64_t size);

// The Type cell when the desktop knows no type name: "MP4 File" for clip.mp4, " File" for a
// name without extension.
std::string TypeFallbackText(std::string_view name);
