/*
 * Loads and saves the program's settings as a text file of key=value lines. TInitFile holds the
 * lines in file order, finds keys ignoring ASCII case with the first matching line in effect, and
 * marks itself modified on each write; ReadSettings fills TInitParam from it, putting defaults in
 * place of missing or invalid values. Save reads the file again, overwrites only the keys it owns,
 * sorts the lines and writes them back, so lines of other keys survive. Lists inside values are
 * comma text, rectangles four comma-separated integers.
 */
#include "IniParam.h"

#include "core/CommaDB.h"
#include "core/SafeWrite.h"
#include "core/TextLines.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <stdexcept>

TInitParam InitParam;

namespace {

// The Linux programs that stand in for the player and the movie maker; the editor and the
// encoder have no default.
constexpr std::string_view kMediaProgramsDefault = "vlc,kdenlive,";
// The special tools have no programs to offer by default: two empty items.
constexpr std::string_view kSpecialToolsDefault = "";

// Seconds as written by hand or by SecondsText ("2", "0.5"); a text that is no finite number
// of 0 or more gives def.
double ReadSeconds(const std::string &text, double def)
{
    double seconds = 0;
    const char *end = text.data() + text.size();
    // from_chars takes no leading blanks and no "+", so " 2" or "2s" give def, as do "-1" and
    // "inf"; "0.5" and "1e3" are read as written.
    const auto [stop, error] = std::from_chars(text.data(), end, seconds);
    const bool valid = !text.empty() && error == std::errc() && stop == end &&
                       std::isfinite(seconds) && seconds >= 0;
    return valid ? seconds : def;
}

// The shortest text that reads back as the same seconds: "2", "0.5".
std::string SecondsText(double seconds)
{
    char text[32];
    // Without a precision to_chars writes the shortest form that reads back the same, 0.5 as "0.5"
    // and 2 as "2"; if it fails the text is "0".
    const auto [end, error] = std::to_chars(text, text + sizeof text, seconds);
    return error == std::errc() ? std::string(text, end) : std::string("0");
}

unsigned char FoldCase(char c)
{
    // Only ASCII letters fold; bytes of 0x80 and above stay as they are, so the comparisons do not
    // depend on the locale.
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return FoldCase(x) == FoldCase(y); });
}

bool LessIgnoringCase(std::string_view a, std::string_view b)
{
    // Byte order after folding: "apple" sorts before "Banana".
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return FoldCase(x) < FoldCase(y); });
}

// Decimal text, optional minus sign, within 32 bits; anything else is not a number.
std::optional<std::int32_t> ParseInt32(std::string_view text)
{
    std::int32_t value = 0;
    // A number beyond 32 bits fails with result_out_of_range, so "2147483648" gives nothing; "+5"
    // and " 5" are refused too.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Four numbers from items[first..first+3]; the zero rectangle when one is not a number.
TRect RectOfItems(const std::vector<std::string> &items, std::size_t first)
{
    // Needs at least first+4 items; both callers check the item count before calling.
    std::int32_t numbers[4];
    for (std::size_t i = 0; i < 4; ++i) {
        const auto number = ParseInt32(items[first + i]);
        if (!number)
            return {};
        numbers[i] = *number;
    }
    return {numbers[0], numbers[1], numbers[2], numbers[3]};
}

std::string ItemOrEmpty(const std::vector<std::string> &items, std::size_t index)
{
    return index < items.size() ? items[index] : std::string();
}

std::int32_t ClampTo32(std::int64_t value)
{
    // Clamped, not cast, so a 64-bit sum beyond the 32-bit range stops at its ends instead of
    // wrapping.
    return std::int32_t(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

// Moves a window edge back so the window ends on the screen, but never before its start.
std::int64_t FitOnScreen(std::int64_t start, std::int64_t length, std::int64_t screen)
{
    // Example: start 1800 and length 400 on a 1920-wide screen give 1520. A window longer than the
    // screen gets a negative start, raised to 0, so it begins at the edge and runs past the other.
    if (start + length > screen)
        start = screen - length;
    return std::max<std::int64_t>(start, 0);
}

void ReadSettings(TInitParam &param, const TInitFile &file)
{
    param.LastOpen = file.ReadString("LASTOPEN", "");
    param.ExtList = file.ReadString("EXTLIST", ".wmv");
    param.ExtHistory = CommaTextDecode(file.ReadString("EXTHIST", ""));
    // Stable, so items differing only in case keep their written order; AddToExtHistory appends at
    // the end, and the list is sorted again at the next load.
    std::stable_sort(param.ExtHistory.begin(), param.ExtHistory.end(), LessIgnoringCase);
    param.RoundSize = file.ReadInteger("ROUNDSIZE", 4096);
    param.WaitPlayer = file.ReadInteger("WAITPLAYER", 4000);
    param.SubFolder = file.ReadBool("SUBFOLDER", false);
    param.FindList = file.ReadString("FINDLIST", "");
    param.MediaType = file.ReadString("MEDIATYPE", ".wmv .mpg");
    param.SpecialEnabled = file.ReadBool("DRMBROKEN", false);
    param.PopupSkip = file.ReadBool("POPUPSKIP", false);
    param.AutoDelete = file.ReadBool("AUTODELETE", false);
    param.ArchivesEnabled = file.ReadBool("ARCHIVES", false);
    param.DeleteToTrash = file.ReadBool("TRASH", true);
    param.ArchiveLimitMB = file.ReadInteger("ARCHIVELIMIT", TInitParam::kArchiveLimitMBDefault);
    // Zero or negative limits fall back to the default, as do similarity levels outside 0..2
    // below; a negative preview height becomes 0.
    if (param.ArchiveLimitMB < 1)
        param.ArchiveLimitMB = TInitParam::kArchiveLimitMBDefault;
    param.LastPrefix = file.ReadString("LASTPREFIX", "");
    param.ClipboardMode = file.ReadInteger("CLIPBOARD", 0);
    param.LengthStep =
        ReadSeconds(file.ReadString("LENGTHSTEP", ""), TInitParam::kLengthStepDefault);
    param.LookSimilarity = file.ReadInteger("LOOKSIMILARITY", TInitParam::kLookSimilarityDefault);
    if (param.LookSimilarity < 0 || param.LookSimilarity > 2)
        param.LookSimilarity = TInitParam::kLookSimilarityDefault;
    param.LengthColumn = file.ReadBool("LENGTHCOLUMN", false);
    param.MenuBarShown = file.ReadBool("MENUBAR", true);
    param.ResolutionColumn = file.ReadBool("RESOLUTIONCOLUMN", false);
    param.PreviewShown = file.ReadBool("PREVIEW", false);
    param.PreviewHeight = std::max(0, file.ReadInteger("PREVIEWHEIGHT", 0));
    // The tools are read only while SpecialEnabled is set; otherwise the two fields keep what they
    // already held.
    if (param.SpecialEnabled) {
        const auto tools = CommaTextDecode(file.ReadString("DEBUG", kSpecialToolsDefault));
        param.SpecialTool1 = ItemOrEmpty(tools, 0);
        param.SpecialTool2 = ItemOrEmpty(tools, 1);
    }
    // Missing items come back empty through ItemOrEmpty, so a shorter list leaves the later
    // programs empty.
    const auto programs = CommaTextDecode(file.ReadString("MEDIAPGM", kMediaProgramsDefault));
    param.PlayerPgm = ItemOrEmpty(programs, 0);
    param.EditorPgm = ItemOrEmpty(programs, 1);
    param.RecoverPgm = ItemOrEmpty(programs, 2);
    param.EncoderPgm = ItemOrEmpty(programs, 3);
    // Only left and top are used, as tree width and list height; a value that is not four integers
    // gives the zero rectangle, so both become 0.
    const TRect viewSize = StrToRect(file.ReadString("VIEWSIZE", "230,115,0,0"));
    param.TreeWidth = viewSize.Left;
    param.ListHeight = viewSize.Top;
    param.WindowInfo = file.ReadWindowInfo("WINDOWINFO");
}

} // namespace

void AddToExtHistory(std::vector<std::string> &history, const std::string &filter)
{
    const bool known = std::any_of(history.begin(), history.end(), [&](const std::string &item) {
        return EqualIgnoringCase(item, filter);
    });
    if (!known)
        history.push_back(filter);
}

std::string CommaTextEncode(const std::vector<std::string> &items)
{
    // A lone empty item must not vanish into an empty text.
    if (items.size() == 1 && items.front().empty())
        return "\"\"";
    // An empty list gives empty text, which WriteString turns into removing the key.
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            text += ',';
        text += QuoteCommaItem(items[i]);
    }
    return text;
}

std::vector<std::string> CommaTextDecode(std::string_view text)
{
    return SplitCommaText(text);
}

TRect StrToRect(std::string_view text)
{
    const auto items = CommaTextDecode(text);
    // Anything but exactly four items, or an item that is not a 32-bit integer, gives the zero
    // rectangle.
    return items.size() == 4 ? RectOfItems(items, 0) : TRect{};
}

std::string RectToStr(const TRect &rect)
{
    return std::to_string(rect.Left) + "," + std::to_string(rect.Top) + "," +
           std::to_string(rect.Right) + "," + std::to_string(rect.Bottom);
}

TInitFile::TInitFile(std::string fileName) : m_fileName(std::move(fileName))
{
    std::string contents;
    // No name or an unreadable file leaves no lines, so every read returns its default.
    if (m_fileName.empty() || !ReadWholeFile(m_fileName, contents))
        return;
    // Text after the first NUL byte is dropped; with none, find gives npos and min keeps the whole
    // text.
    const std::string_view text(contents.data(), std::min(contents.find('\0'), contents.size()));
    for (const std::string_view line : SplitLines(text))
        m_lines.emplace_back(line);
}

int TInitFile::Find(std::string_view key) const
{
    // The part before the first "=" must equal the key; lines without "=" never match, and blanks
    // are not trimmed, so "KEY =1" does not match "KEY".
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const std::string_view line = m_lines[i];
        const std::size_t equals = line.find('=');
        if (equals != std::string_view::npos && EqualIgnoringCase(line.substr(0, equals), key))
            return int(i);
    }
    return -1;
}

std::string TInitFile::ReadString(std::string_view key, std::string_view def) const
{
    const int index = Find(key);
    if (index < 0)
        return std::string(def);
    const std::string &line = m_lines[std::size_t(index)];
    // Everything after the first "=", so "A=b=c" gives "b=c".
    return line.substr(line.find('=') + 1);
}

void TInitFile::WriteString(std::string_view key, std::string_view value)
{
    const int index = Find(key);
    // An empty value erases the key's first line instead of writing "KEY="; a set value replaces
    // that line in place, keeping its position. Every call marks the file modified, even when the
    // text is unchanged.
    if (value.empty()) {
        if (index >= 0)
            m_lines.erase(m_lines.begin() + index);
    } else {
        std::string line = std::string(key) + "=" + std::string(value);
        if (index >= 0)
            m_lines[std::size_t(index)] = std::move(line);
        else
            m_lines.push_back(std::move(line));
    }
    m_modified = true;
}

std::int32_t TInitFile::ReadInteger(std::string_view key, std::int32_t def) const
{
    // A value that is not a decimal number gives the default, so a damaged line cannot
    // produce a zero round size or wait.
    if (Find(key) < 0)
        return def;
    return ParseInt32(ReadString(key, "")).value_or(def);
}

void TInitFile::WriteInteger(std::string_view key, std::int32_t value)
{
    WriteString(key, std::to_string(value));
}

bool TInitFile::ReadBool(std::string_view key, bool def) const
{
    // Only the exact text "1" is true, so "true", "yes" or an empty value read as false; only a
    // missing key gives def.
    return Find(key) < 0 ? def : ReadString(key, "") == "1";
}

void TInitFile::WriteBool(std::string_view key, bool value)
{
    WriteString(key, value ? "1" : "0");
}

TWindowInfo TInitFile::ReadWindowInfo(std::string_view key) const
{
    const auto items = CommaTextDecode(ReadString(key, ""));
    // Five items: the window state, then the bounds. A state out of range keeps TWindowInfo's own
    // default, and bad bound items give the zero rectangle while the state is still read.
    if (items.size() != 5)
        return {};
    TWindowInfo info;
    info.BoundsRect = RectOfItems(items, 1);
    const auto state = ParseInt32(items[0]);
    if (state && *state >= wsNormal && *state <= wsMaximized)
        info.WindowState = TWindowState(*state);
    return info;
}

void TInitFile::WriteWindowInfo(std::string_view key, const TWindowInfo &info)
{
    // A state outside the known range is written as wsNormal, so the line always reads back as a
    // valid state.
    const bool known = info.WindowState >= wsNormal && info.WindowState <= wsMaximized;
    WriteString(key, std::to_string(known ? int(info.WindowState) : int(wsNormal)) + "," +
                         RectToStr(info.BoundsRect));
}

void TInitFile::Sort()
{
    // Lines of one key keep their order: the first is the one in effect, and moving another
    // before it would change the value at the next start.
    const auto keyOf = [](std::string_view line) { return line.substr(0, line.find('=')); };
    // Lines with the same key compare as equal and keep their file order under the stable sort;
    // other lines, including those without "=", are ordered by full text ignoring ASCII case.
    std::stable_sort(m_lines.begin(), m_lines.end(), [&](std::string_view a, std::string_view b) {
        const bool keyed =
            a.find('=') != std::string_view::npos && b.find('=') != std::string_view::npos;
        if (keyed && EqualIgnoringCase(keyOf(a), keyOf(b)))
            return false;
        return LessIgnoringCase(a, b);
    });
}

void TInitFile::Flush()
{
    // Nothing is written for an unnamed file, or when no write happened since the last flush.
    if (m_fileName.empty() || !m_modified)
        return;
    WriteFileAtomically(m_fileName, JoinLines(m_lines));
    m_modified = false;
}

void TInitParam::Load(const std::string &path)
{
    IniFileName = path;
    // IniFileName is set before reading, so a later Save writes to path even if this read throws.
    RemoveLeftoverTemporaries(path);
    try {
        ReadSettings(*this, TInitFile(path));
    } catch (const std::runtime_error &) {
        // When reading throws, every setting is first reset to the defaults by reading an unnamed
        // file, which yields no lines; then the error goes on to the caller.
        ReadSettings(*this, TInitFile(std::string()));
        throw;
    }
}

void TInitParam::Save()
{
    if (IniFileName.empty())
        return;
    // Reading the file again keeps every line this program does not write.
    TInitFile file(IniFileName);
    // Each empty value below removes its key, so the next Load gives that key's default.
    file.WriteWindowInfo("WINDOWINFO", WindowInfo);
    file.WriteString("LASTOPEN", LastOpen);
    file.WriteString("FINDLIST", FindList);
    file.WriteString("MEDIATYPE", MediaType);
    file.WriteString("EXTHIST", CommaTextEncode(ExtHistory));
    file.WriteString("EXTLIST", ExtList);
    file.WriteInteger("ROUNDSIZE", RoundSize);
    file.WriteInteger("WAITPLAYER", WaitPlayer);
    file.WriteBool("SUBFOLDER", SubFolder);
    file.WriteBool("POPUPSKIP", PopupSkip);
    file.WriteBool("AUTODELETE", AutoDelete);
    file.WriteBool("ARCHIVES", ArchivesEnabled);
    file.WriteBool("TRASH", DeleteToTrash);
    file.WriteInteger("ARCHIVELIMIT", ArchiveLimitMB);
    file.WriteString("LASTPREFIX", LastPrefix);
    file.WriteInteger("CLIPBOARD", ClipboardMode);
    file.WriteString("LENGTHSTEP", SecondsText(LengthStep));
    file.WriteInteger("LOOKSIMILARITY", LookSimilarity);
    file.WriteBool("LENGTHCOLUMN", LengthColumn);
    file.WriteBool("MENUBAR", MenuBarShown);
    file.WriteBool("RESOLUTIONCOLUMN", ResolutionColumn);
    file.WriteBool("PREVIEW", PreviewShown);
    file.WriteInteger("PREVIEWHEIGHT", PreviewHeight);
    // Written only while SpecialEnabled is set; otherwise a DEBUG line already in the file stays
    // as it is.
    if (SpecialEnabled)
        file.WriteString("DEBUG", CommaTextEncode({SpecialTool1, SpecialTool2}));
    file.WriteString("MEDIAPGM", CommaTextEncode({PlayerPgm, EditorPgm, RecoverPgm, EncoderPgm}));
    file.WriteString("VIEWSIZE", RectToStr({TreeWidth, ListHeight, 0, 0}));
    // Keys end up in case-insensitive order, with lines of keys this program does not write sorted
    // among them.
    file.Sort();
    file.Flush();
}

void TInitParam::ApplyWindowInfo(TPlacementTarget &window)
{
    // The state comes first; a maximized window keeps the bounds it has and the stored rectangle
    // is not applied.
    window.SetState(WindowInfo.WindowState);
    if (window.State() == wsMaximized)
        return;
    const TRect &wanted = WindowInfo.BoundsRect;
    // Left not below Right, as in the zero rectangle from a missing or damaged line, means no
    // stored rectangle: the window keeps its own placement.
    if (wanted.Left >= wanted.Right)
        return;
    if (window.Sizeable())
        window.SetBounds(wanted);
    else
        window.SetPosition(wanted.Left, wanted.Top);

    // 64-bit arithmetic: the rectangle comes from a file and may hold any 32-bit numbers.
    const TRect placed = window.Bounds();
    // Read back from the window, which may have adjusted the bounds asked for. Example: placed
    // {1800,100,2200,500} on a 1920x1080 screen gives width 400 and left 1520, so the window is
    // set to {1520,100,1920,500}.
    std::int64_t width = std::int64_t(placed.Right) - placed.Left;
    std::int64_t height = std::int64_t(placed.Bottom) - placed.Top;
    // A side of zero size, as when only the position was set, is given a third of the screen.
    if (width == 0)
        width = window.ScreenWidth() / 3;
    if (height == 0)
        height = window.ScreenHeight() / 3;
    const std::int64_t left = FitOnScreen(placed.Left, width, window.ScreenWidth());
    const std::int64_t top = FitOnScreen(placed.Top, height, window.ScreenHeight());
    const TRect fitted{ClampTo32(left), ClampTo32(top), ClampTo32(left + width),
                       ClampTo32(top + height)};
    if (!(fitted == placed))
        window.SetBounds(fitted);
}

void TInitParam::StoreWindowInfo(const TPlacementTarget &window)
{
    // While maximized the rectangle of the last normal state is kept, so it can be applied again
    // when the window leaves the maximized state.
    if (window.State() != wsMaximized)
        WindowInfo.BoundsRect = window.Bounds();
    WindowInfo.WindowState = window.State();
}
