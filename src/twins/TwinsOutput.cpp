/*
 * Turns a twins report into one string of text, CSV or JSON. FormatTwins walks the groups in
 * order, numbering them from 1, and passes each field through the escaping helpers above it.
 * JsonString relies on Utf8SequenceAt to choose, at each position, between copying a sequence and
 * escaping one byte. The duration and kept columns appear only when the report's flags ask for
 * them.
 */
#include "twins/TwinsOutput.h"

#include "core/DirList.h"

#include <cstdio>

namespace {

// The length of the valid UTF-8 sequence at text[i] (overlong forms, surrogates and values
// above U+10FFFF are not valid), or 0.
size_t Utf8SequenceAt(const std::string &text, size_t i)
{
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    size_t length;
    std::uint32_t value;
    if (lead < 0x80)
        return 1;
    // C0 and C1 are refused as leads because they could only start overlong two-byte forms, so the
    // overlong check below needs no two-byte case.
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2, value = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3, value = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4, value = lead & 0x07;
    else
        return 0;
    // A sequence cut short by the end of the text is invalid.
    if (i + length > text.size())
        return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        value = value << 6 | (byte(i + k) & 0x3F);
    }
    // For example, E0 80 80 decodes to 0, below 0x800, so it is overlong. F4 90 80 80 decodes to
    // 0x110000, above 0x10FFFF, and is refused too.
    const bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
    const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
    return overlong || surrogate || value > 0x10FFFF ? 0 : length;
}

std::string JsonString(const std::string &text)
{
    std::string json = "\"";
    char escape[8];
    for (size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const size_t length = Utf8SequenceAt(text, i);
        if (length == 0) {
            std::snprintf(escape, sizeof escape, "\\udc%02x", byte);
            json += escape;
            ++i;
            continue;
        }
        if (byte == '"' || byte == '\\') {
            json += '\\';
            json += char(byte);
        } else if (byte < 0x20) {
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            json += escape;
        } else
            json.append(text, i, length);
        i += length;
    }
    return json + "\"";
}

std::string CsvField(const std::string &text)
{
    std::string csv = "\"";
    for (const char c : text) {
        // A quote is doubled, so a"b becomes "a""b". Because every field is quoted, commas and
        // newlines in paths stay within one field.
        if (c == '"')
            csv += '"';
        csv += c;
    }
    return csv + "\"";
}

std::string BoolText(bool value)
{
    return value ? "true" : "false";
}

// Seconds to the millisecond, as a number both formats read: "83.520".
std::string SecondsText(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", seconds);
    return text;
}

} // namespace

std::string IsoDateText(std::uint32_t packedTime)
{
    const TPackedFields f = UnpackTime(packedTime);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", f.Year, f.Month, f.Day,
                  f.Hour, f.Minute, f.Second);
    return text;
}

std::string FormatTwins(const TTwinsReport &report, TTwinsFormat format, bool null)
{
    std::string out;
    switch (format) {
    case TTwinsFormat::Text: {
        const char end = null ? '\0' : '\n';
        for (size_t g = 0; g < report.Groups.size(); ++g) {
            // The separator goes before every group but the first. After a group's last path, end
            // therefore appears twice, which gives the blank line or the extra zero byte, and
            // nothing trails the last group.
            if (g > 0)
                out += end;
            for (const TTwinsEntry &entry : report.Groups[g])
                (out += entry.Path) += end;
        }
        break;
    }
    case TTwinsFormat::Csv:
        out = "\"group\",\"file\",\"size\",\"date\",\"maybe_same_file\",";
        // The header's optional columns must sit where the rows below put their fields: duration
        // before path, kept last.
        out += report.HasDurations ? "\"duration\",\"path\"" : "\"path\"";
        out += report.HasKept ? ",\"kept\"\n" : "\n";
        for (size_t g = 0; g < report.Groups.size(); ++g) {
            for (const TTwinsEntry &entry : report.Groups[g]) {
                out += CsvField(std::to_string(g + 1)) + "," +
                       CsvField(std::to_string(entry.File)) + "," +
                       CsvField(std::to_string(entry.Size)) + "," +
                       CsvField(IsoDateText(entry.Time)) + "," +
                       CsvField(BoolText(entry.MaybeSameFile)) + ",";
                if (report.HasDurations)
                    out += CsvField(SecondsText(entry.Seconds)) + ",";
                out += CsvField(entry.Path);
                if (report.HasKept)
                    out += "," + CsvField(entry.Kept ? "yes" : "");
                out += "\n";
            }
        }
        break;
    case TTwinsFormat::Json:
        out = "{\"groups\": [";
        for (size_t g = 0; g < report.Groups.size(); ++g) {
            out += g > 0 ? ",\n  " : "\n  ";
            out += "{\"group\": " + std::to_string(g + 1) + ", \"files\": [";
            for (size_t e = 0; e < report.Groups[g].size(); ++e) {
                const TTwinsEntry &entry = report.Groups[g][e];
                out += e > 0 ? ",\n    " : "\n    ";
                out += "{\"file\": " + std::to_string(entry.File) +
                       ", \"size\": " + std::to_string(entry.Size) + ", \"date\": \"" +
                       IsoDateText(entry.Time) +
                       "\", \"maybe_same_file\": " + BoolText(entry.MaybeSameFile) + ", ";
                if (report.HasDurations)
                    out += "\"duration\": " + SecondsText(entry.Seconds) + ", ";
                out += "\"path\": " + JsonString(entry.Path);
                if (report.HasKept)
                    out += entry.Kept ? ", \"kept\": true" : ", \"kept\": false";
                out += "}";
            }
            out += "]}";
        }
        // With no groups the array closes as "[]", with no newline inside it.
        out += report.Groups.empty() ? "]" : "\n]";
        out += ",\n\"unreadable\": [";
        for (size_t u = 0; u < report.Unreadable.size(); ++u) {
            out += u > 0 ? ",\n  " : "\n  ";
            out += "{\"path\": " + JsonString(report.Unreadable[u].first) +
                   ", \"reason\": " + JsonString(report.Unreadable[u].second) + "}";
        }
        out += report.Unreadable.empty() ? "]" : "\n]";
        // bytes_to_gain is written only when HasGain is set. Otherwise the key is absent rather
        // than zero.
        if (report.HasGain)
            out += ",\n\"bytes_to_gain\": " + std::to_string(report.BytesToGain);
        out += "}\n";
        break;
    }
    return out;
}
