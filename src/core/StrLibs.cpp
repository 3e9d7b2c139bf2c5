/*
 * Turns counts, sizes, names, packed times and attribute bits into the texts of the file list's
 * cells. The functions share no state and work on bytes, changing only ASCII, so multi-byte UTF-8
 * characters stay whole. The size texts build on IntToCommaStr, and the name helpers build on
 * ExtOf.
 */
#include "core/StrLibs.h"

#include "core/DirList.h"
#include "core/Utf8Text.h"

#include <array>
#include <climits>
#include <cstdio>

std::string IntToCommaStr(std::int64_t n)
{
    if (n <= 0)
        return "0";
    const std::string digits = std::to_string(n);
    std::string text;
    text.reserve(digits.size() + digits.size() / 3);
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before digit i when the digits after it form whole groups of three: for
        // "1234567", of size 7, i=1 leaves 6 and i=4 leaves 3, giving 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += ',';
        text += digits[i];
    }
    return text;
}

std::string SizeText(std::uint64_t kb)
{
    static constexpr std::array<const char *, 3> units = {" KB", " MB", " GB"};
    size_t unit = 0;
    std::uint64_t remainder = 0;
    // Divides only while 2048 or more remain, so 2047 KB stays KB. For 5632 the loop runs once,
    // leaving kb 5, remainder 512 and the unit MB.
    while (kb >= 2048 && unit < units.size() - 1) {
        remainder = kb % 1024;
        kb /= 1024;
        ++unit;
    }
    // Below 2048 KB the loop never runs, so the remainder stays 0 and no decimals show.
    if (remainder < 10)
        return IntToCommaStr(std::int64_t(kb)) + units[unit];

    // Two decimals for a value of 10 or less, one above. The fraction is the remainder in
    // hundredths or tenths, rounded half up by the added 512. For 5 MB with remainder 512:
    // (51200+512)/1024 = 50, giving "5.50 MB".
    const int places = kb <= 10 ? 2 : 1;
    const std::uint64_t scale = places == 2 ? 100 : 10;
    std::uint64_t fraction = (remainder * scale + 512) / 1024;
    // Rounding can reach a whole unit: remainder 1020 at one place gives (10200+512)/1024 = 10, so
    // the value goes up by one with fraction 0.
    if (fraction == scale) {
        ++kb;
        fraction = 0;
    }
    std::string decimals = std::to_string(fraction);
    // Pads with leading zeros to the number of places: fraction 5 with two places gives "05".
    decimals.insert(0, size_t(places) - decimals.size(), '0');
    return IntToCommaStr(std::int64_t(kb)) + "." + decimals + units[unit];
}

std::string_view ExtOf(std::string_view name)
{
    // The last full stop counts, so "a.tar.gz" gives ".gz", and ".profile" is all extension.
    const size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

std::string_view NameWithoutExt(std::string_view name)
{
    return name.substr(0, name.size() - ExtOf(name).size());
}

std::string NumberedName(std::string_view name, int number, size_t reserved)
{
    // A number of 1 or less adds no suffix; 3 adds ".3".
    const std::string suffix = number > 1 ? "." + std::to_string(number) : "";
    // Room is what stem and extension may take together once the reserved bytes and the suffix are
    // set aside.
    const size_t room = NAME_MAX - reserved - suffix.size();
    std::string_view ext = ExtOf(name);
    // A name that is all extension, such as ".profile", is treated as stem, so the number goes
    // after it.
    if (ext.size() == name.size() || ext.size() > room / 2)
        ext = {};
    std::string_view stem = name.substr(0, name.size() - ext.size());
    if (stem.size() > room - ext.size()) {
        size_t cut = room - ext.size();
        // Steps back until the byte at cut begins a character, so the kept bytes before cut never
        // end inside a multi-byte character.
        while (cut > 0 && !IsCharStart(static_cast<unsigned char>(stem[cut])))
            --cut;
        stem = stem.substr(0, cut);
    }
    return std::string(stem) + suffix + std::string(ext);
}

std::string AsciiLower(std::string_view text)
{
    std::string lower(text);
    for (char &c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return lower;
}

std::string AsciiUpper(std::string_view text)
{
    std::string upper(text);
    for (char &c : upper) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    }
    return upper;
}

std::string DateText(std::uint32_t packedTime)
{
    const TPackedFields f = UnpackTime(packedTime);
    // Fields that fail IsValidPacked give an empty cell instead of a date.
    if (!IsValidPacked(f))
        return {};
    char text[32];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d", f.Year, f.Month, f.Day, f.Hour,
                  f.Minute);
    return text;
}

std::string AttrText(std::uint32_t attr, int sizeMark)
{
    static constexpr std::array<char, 3> sizeMarkChars = {' ', '=', '*'};
    std::string text = (attr & faHidden) ? "H " : "  ";
    // A mark outside 0..2 shows as a blank.
    text += sizeMark >= 0 && sizeMark < int(sizeMarkChars.size()) ? sizeMarkChars[sizeMark] : ' ';
    return text;
}

std::string SizeCellText(std::uint32_t attr, std::int64_t size)
{
    if (attr & (faDirectory | faVolumeID))
        return {};
    // Whole KB would show a small file as "0 KB", as if it were empty.
    if (size < 1024)
        return IntToCommaStr(size) + " B";
    return IntToCommaStr(size / 1024) + " KB";
}

std::string TypeFallbackText(std::string_view name)
{
    const std::string_view ext = ExtOf(name);
    return AsciiUpper(ext.empty() ? ext : ext.substr(1)) + " File";
}
