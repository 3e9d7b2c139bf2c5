#include "CommaDB.h"

namespace {

// Blanks and control bytes separate comma-text items. NUL counts among them so that a stray
// NUL in a hand-edited line can never stall the splitting.
bool IsBlank(char c)
{
    return static_cast<unsigned char>(c) <= ' ';
}

} // namespace

std::string CSVEncode(std::string_view value)
{
    std::string text;
    text.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        switch (c) {
        case '\r':
            // CR LF keeps the backslash n that every version reads as CR LF; a lone CR or LF
            // gets an escape of its own, so each comes back as it was.
            if (i + 1 < value.size() && value[i + 1] == '\n') {
                text += "\\n";
                ++i;
            } else {
                text += "\\r";
            }
            break;
        case '\n':
            text += "\\l";
            break;
        case '\t':
            text += "\\t";
            break;
        case ' ':
            text += "\\s";
            break;
        case '"':
            text += "\\q";
            break;
        case ',':
            text += "\\c";
            break;
        case '\\':
            text += "\\\\";
            break;
        default:
            text += c;
        }
    }
    return text;
}

std::string CSVDecode(std::string_view text)
{
    std::string value;
    value.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            value += text[i];
            continue;
        }
        if (++i == text.size())
            break; // a trailing backslash escapes nothing
        switch (text[i]) {
        case 'c':
            value += ',';
            break;
        case 'l':
            value += '\n';
            break;
        case 'n':
            value += "\r\n";
            break;
        case 'q':
            value += '"';
            break;
        case 'r':
            value += '\r';
            break;
        case 's':
            value += ' ';
            break;
        case 't':
            value += '\t';
            break;
        default:
            value += text[i];
        }
    }
    return value;
}

std::string MakeCSVLine(const std::vector<TCSVValue> &values)
{
    std::string line;
    for (const TCSVValue &value : values) {
        if (const auto *text = std::get_if<std::string>(&value))
            // The escapes leave control bytes other than tab, LF and CR as they are; quoting
            // keeps such a field (a legal file name byte) from splitting the line.
            line += QuoteCommaItem(CSVEncode(*text));
        else if (const auto *flag = std::get_if<bool>(&value))
            line += *flag ? "1" : "0";
        else
            line += std::to_string(std::get<std::int32_t>(value));
        line += ',';
    }
    return line;
}

std::int32_t LeadingInt(std::string_view text)
{
    const bool negative = !text.empty() && text.front() == '-';
    // Unsigned arithmetic wraps like the 32-bit register it stands for: too many digits give
    // a wrong number, never undefined behaviour.
    std::uint32_t magnitude = 0;
    for (std::size_t i = negative ? 1 : 0; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        magnitude = magnitude * 10 + std::uint32_t(text[i] - '0');
    return std::int32_t(negative ? 0u - magnitude : magnitude);
}

std::vector<std::string> SplitCommaText(std::string_view text)
{
    std::vector<std::string> items;
    std::size_t i = 0;
    const auto skipBlanks = [&] {
        while (i < text.size() && IsBlank(text[i]))
            ++i;
    };
    skipBlanks();
    while (i < text.size()) {
        std::string item;
        if (text[i] == '"') {
            // Runs to the closing quote, or to the end of the text when there is none.
            for (++i; i < text.size(); ++i) {
                if (text[i] != '"') {
                    item += text[i];
                } else if (i + 1 < text.size() && text[i + 1] == '"') {
                    item += '"';
                    ++i;
                } else {
                    ++i;
                    break;
                }
            }
        } else {
            const std::size_t start = i;
            while (i < text.size() && !IsBlank(text[i]) && text[i] != ',')
                ++i;
            item = text.substr(start, i - start);
        }
        items.push_back(std::move(item));
        skipBlanks();
        if (i < text.size() && text[i] == ',') {
            ++i;
            skipBlanks();
        }
    }
    return items;
}

std::string QuoteCommaItem(std::string_view item)
{
    bool needsQuotes = false;
    for (const char c : item)
        needsQuotes = needsQuotes || c == '"' || c == ',' || IsBlank(c);
    if (!needsQuotes)
        return std::string(item);
    std::string quoted = "\"";
    for (const char c : item) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

TStringCSV::TStringCSV(std::string_view line) : m_fields(SplitCommaText(line)) {}

std::string TStringCSV::GetField(int index) const
{
    return index >= 0 && index < Count() ? m_fields[std::size_t(index)] : std::string();
}
