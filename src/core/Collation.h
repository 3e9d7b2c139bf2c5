#pragma once

// The program's one name collation: the user's locale, by ICU, with letter case ignored
// (strength secondary: the file list) or, where asked, significant (tertiary: the folder
// tree), which only orders names that are equal with case ignored. Names are UTF-8 bytes;
// bytes that are not valid UTF-8 compare as U+FFFD.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct UCollator;
class TAsciiSortKeys;

// The locale named by LC_ALL, LC_COLLATE or LANG (the first one set), without its encoding
// and modifier ("de_DE.UTF-8@euro" gives "de_DE"); "" (the root order) for C and POSIX.
std::string UserCollationLocale();

class TCollator
{
  public:
    enum class Case { Ignored, Significant };
    explicit TCollator(const std::string &locale = UserCollationLocale(),
                       Case letterCase = Case::Ignored);
    ~TCollator();
    TCollator(const TCollator &) = delete;
    TCollator &operator=(const TCollator &) = delete;

    // Appends the sort key of text including its terminating zero byte (keys hold no other
    // zero byte); two texts compare equal exactly when their keys are equal, and keys order
    // as the texts do under strcmp. Not thread-safe: it reuses buffers.
    // The keys are ICU's own bytes (ucol_getSortKey), also for names of ASCII bytes only,
    // whose keys this class writes itself where it proved at construction that it writes
    // ICU's bytes: ICU has no cheap path for sort keys (a sixth of a scan's CPU went to
    // them), and keys made both ways are compared and hashed together, so nothing but ICU's
    // exact bytes will do.
    void AppendSortKey(std::string_view text, std::string &keys) const;
    std::string SortKey(std::string_view text) const;

    // <0, 0 or >0.
    int Compare(std::string_view a, std::string_view b) const;

    const std::string &Locale() const { return m_locale; }

    // Whether keys of ASCII names are written without ICU (the locale and strength allow it
    // and the writer matched ICU's keys on the check at construction).
    bool WritesAsciiKeysItself() const { return m_ascii != nullptr; }

  private:
    std::string m_locale;
    UCollator *m_collator = nullptr;
    // Shared by every collator of the same locale and strength in the process; null where
    // ICU makes every key.
    std::shared_ptr<const TAsciiSortKeys> m_ascii;
    mutable std::u16string m_utf16;
    mutable std::vector<uint8_t> m_key = std::vector<uint8_t>(256);
};
