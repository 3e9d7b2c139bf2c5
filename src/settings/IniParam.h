#pragma once

// The settings file (KEY=value lines) and the application settings read from it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum TWindowState { wsNormal = 0, wsMinimized = 1, wsMaximized = 2 };

struct TRect
{
    std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const TRect &) const = default;
};

struct TWindowInfo
{
    TRect BoundsRect;
    TWindowState WindowState = wsNormal;
};

// The quote-aware one-line list encoding of list-valued settings and the find history.
std::string CommaTextEncode(const std::vector<std::string> &items);
std::vector<std::string> CommaTextDecode(std::string_view text);

// Appends filter (an empty one too) unless an item of history equals it without regard to
// letter case.
void AddToExtHistory(std::vector<std::string> &history, const std::string &filter);

// Four numbers as Left, Top, Right, Bottom; the zero rectangle for any other count of items
// or when one of them is not a number.
TRect StrToRect(std::string_view text);
std::string RectToStr(const TRect &rect);

// The settings file as its lines; keys are found without regard to letter case.
class TInitFile
{
  public:
    // Reads the file when it exists; throws std::runtime_error naming the file and the
    // reason when it exists but cannot be read (the object is then not constructed).
    explicit TInitFile(std::string fileName);

    std::string ReadString(std::string_view key, std::string_view def) const;
    void WriteString(std::string_view key, std::string_view value);
    // The default also when the value is not a decimal number within 32 bits.
    std::int32_t ReadInteger(std::string_view key, std::int32_t def) const;
    void WriteInteger(std::string_view key, std::int32_t value);
    bool ReadBool(std::string_view key, bool def) const;
    void WriteBool(std::string_view key, bool value);
    // wsNormal and the zero rectangle unless there are exactly five items; a state other
    // than 0..2 gives wsNormal, a non-number among the four others the zero rectangle.
    TWindowInfo ReadWindowInfo(std::string_view key) const;
    void WriteWindowInfo(std::string_view key, const TWindowInfo &info);

    // Case-insensitive ascending order of the whole lines, except that lines of the same key
    // (letter case ignored) keep their order, so the entry in effect stays the first.
    void Sort();
    // Writes the lines (each followed by CR LF) safely over the file when FileName is set
    // and a write happened; throws std::runtime_error naming the file and the reason.
    void Flush();

    const std::vector<std::string> &Lines() const { return m_lines; }
    bool Modified() const { return m_modified; }

  private:
    int Find(std::string_view key) const;

    std::string m_fileName;
    std::vector<std::string> m_lines;
    bool m_modified = false;
};

// What ApplyWindowInfo and StoreWindowInfo need of a window.
class TPlacementTarget
{
  public:
    virtual ~TPlacementTarget() = default;
    virtual TWindowState State() const = 0;
    virtual void SetState(TWindowState state) = 0;
    virtual TRect Bounds() const = 0; // Left, Top, Left + width, Top + height
    virtual void SetBounds(const TRect &rect) = 0;
    virtual void SetPosition(std::int32_t left, std::int32_t top) = 0;
    virtual bool Sizeable() const = 0;
    virtual std::int32_t ScreenWidth() const = 0;
    virtual std::int32_t ScreenHeight() const = 0;
};

class TInitParam
{
  public:
    std::string IniFileName;
    TWindowInfo WindowInfo;
    std::string LastOpen;
    std::string ExtList;
    std::vector<std::string> ExtHistory;
    std::int32_t RoundSize = 0;
    bool SubFolder = false;
    std::string FindList;
    bool SpecialEnabled = false;
    std::string SpecialTool1, SpecialTool2;
    bool AutoDelete = false;
    bool PopupSkip = false;
    bool ArchivesEnabled = false; // archives shown as folders in the folder tree
    bool DeleteToTrash = true;    // Del moves files to the trash; Shift+Del deletes for good
    // The most an archive's extraction may write, in megabytes (2 GB unless the setting raises
    // it); a value below 1 gives the default.
    static constexpr std::int32_t kArchiveLimitMBDefault = 2048;
    std::int32_t ArchiveLimitMB = kArchiveLimitMBDefault;
    std::string LastPrefix;
    std::string PlayerPgm, EditorPgm, RecoverPgm, EncoderPgm;
    std::string MediaType;
    std::int32_t WaitPlayer = 0;
    std::int32_t TreeWidth = 0;
    std::int32_t ListHeight = 0;
    std::int32_t ClipboardMode = 0;
    // "by Length": durations within this many seconds are twins, fractions allowed ("0.5");
    // below 0 or not a number gives the default.
    static constexpr double kLengthStepDefault = 2;
    double LengthStep = kLengthStepDefault;
    // The menu bar, shown unless switched off (View › Menu Bar).
    bool MenuBarShown = true;
    // "by Look": 0 strict, 1 normal, 2 loose (how many fingerprint bits may differ: 4, 6, 8);
    // a value outside them gives normal.
    static constexpr std::int32_t kLookSimilarityDefault = 1;
    std::int32_t LookSimilarity = kLookSimilarityDefault;
    // The file list's media columns, hidden unless switched on from the header.
    bool LengthColumn = false;
    bool ResolutionColumn = false;
    // The preview panel below the folder tree; its height in pixels (0: a default).
    bool PreviewShown = false;
    std::int32_t PreviewHeight = 0;

    // Removes the temporaries a killed save left beside the file, then reads every key
    // (defaults where missing). When the file cannot be read every field still gets its
    // default, then std::runtime_error names the file and the reason.
    void Load(const std::string &path);
    // Writes every key over the file's current lines, sorted; nothing when Load never ran.
    // Throws std::runtime_error naming the file and the reason when it cannot be written.
    void Save();

    void ApplyWindowInfo(TPlacementTarget &window);
    void StoreWindowInfo(const TPlacementTarget &window);
};

// The one settings object of the program.
extern TInitParam InitParam;
