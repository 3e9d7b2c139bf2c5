#pragma once

// The record-line syntax of the folder-list file: escaped fields, each followed by a comma.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// Applies the escapes of the record syntax: CR LF, a lone CR, a lone LF, tab, blank, quote,
// comma and backslash are written as backslash pairs (\n, \r, \l, \t, \s, \q, \c, \\), so
// every byte of a value comes back. Earlier versions wrote \n for CR LF and for a lone LF
// and dropped CR; \r and \l are new, so their files still read as before.
std::string CSVEncode(std::string_view value);
// Undoes CSVEncode; an unknown escape keeps the escaped byte, a trailing backslash is dropped.
std::string CSVDecode(std::string_view text);

using TCSVValue = std::variant<std::string, bool, std::int32_t>;
// Each value by its type, each followed by one comma: texts encoded, Booleans "1"/"0",
// integers in decimal. An encoded text that still holds a control byte (other than tab, LF
// and CR, which the escapes cover) is double-quoted so the byte cannot split the line.
std::string MakeCSVLine(const std::vector<TCSVValue> &values);

// Optional minus sign then decimal digits from the start; 0 when there are none. Too many
// digits wrap around modulo 2^32 (no overflow check).
std::int32_t LeadingInt(std::string_view text);

// The comma-text list form shared by record lines and list-valued settings. Splitting skips
// blanks and control bytes, takes a double-quoted item up to its closing quote (a doubled
// quote inside stands for one; a missing closing quote ends the item at the end of the text),
// ends an unquoted item at a comma, blank or control byte; a comma at the very end adds no
// item, two commas in a row enclose an empty one.
std::vector<std::string> SplitCommaText(std::string_view text);
// The item as it is, or in double quotes with inner quotes doubled when it holds a quote,
// a comma, a blank or a control byte.
std::string QuoteCommaItem(std::string_view item);

// The fields of one record line, split by the comma-text rules.
class TStringCSV
{
  public:
    explicit TStringCSV(std::string_view line);

    int Count() const { return int(m_fields.size()); }
    std::string GetField(int index) const;
    std::string GetText(int index) const { return CSVDecode(GetField(index)); }
    bool GetBool(int index) const { return GetField(index) == "1"; }
    std::int32_t GetInt(int index) const { return LeadingInt(GetField(index)); }

  private:
    std::vector<std::string> m_fields;
};
