#include "core/Collation.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <unicode/ucol.h>
#include <unicode/ustring.h>

namespace {

constexpr UChar32 replacementChar = 0xFFFD;

} // namespace

std::string UserCollationLocale()
{
    std::string name;
    for (const char *variable : {"LC_ALL", "LC_COLLATE", "LANG"}) {
        const char *value = std::getenv(variable);
        if (value && *value) {
            name = value;
            break;
        }
    }
    name = name.substr(0, name.find_first_of(".@"));
    return name == "C" || name == "POSIX" ? std::string() : name;
}

TCollator::TCollator(const std::string &locale, Case letterCase) : m_locale(locale)
{
    UErrorCode status = U_ZERO_ERROR;
    m_collator = ucol_open(locale.c_str(), &status);
    if (U_FAILURE(status)) {
        status = U_ZERO_ERROR;
        m_collator = ucol_open("", &status);
    }
    if (U_FAILURE(status))
        throw std::runtime_error(std::string("cannot open a collator: ") + u_errorName(status));
    ucol_setStrength(m_collator, letterCase == Case::Ignored ? UCOL_SECONDARY : UCOL_TERTIARY);
}

TCollator::~TCollator()
{
    ucol_close(m_collator);
}

void TCollator::AppendSortKey(std::string_view text, std::string &keys) const
{
    // Every UTF-8 byte becomes at most one UTF-16 unit. The buffers only grow, so a million
    // names cost no allocation and no clearing each.
    if (m_utf16.size() < text.size() + 1)
        m_utf16.resize(text.size() + 1);
    // Most names are ASCII, which widens byte by byte at a fraction of the converter's cost.
    auto length = int32_t(text.size());
    const auto ascii = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
    if (std::all_of(text.begin(), text.end(), ascii))
        std::copy(text.begin(), text.end(), m_utf16.begin());
    else {
        UErrorCode status = U_ZERO_ERROR;
        u_strFromUTF8WithSub(m_utf16.data(), int32_t(m_utf16.size()), &length, text.data(),
                             int32_t(text.size()), replacementChar, nullptr, &status);
    }
    for (;;) {
        const int32_t needed = ucol_getSortKey(m_collator, m_utf16.data(), length, m_key.data(),
                                               int32_t(m_key.size()));
        if (size_t(needed) <= m_key.size()) {
            keys.append(reinterpret_cast<const char *>(m_key.data()), size_t(needed));
            return;
        }
        m_key.resize(size_t(needed));
    }
}

std::string TCollator::SortKey(std::string_view text) const
{
    std::string key;
    AppendSortKey(text, key);
    return key;
}

int TCollator::Compare(std::string_view a, std::string_view b) const
{
    UErrorCode status = U_ZERO_ERROR;
    return ucol_strcollUTF8(m_collator, a.data(), int32_t(a.size()), b.data(), int32_t(b.size()),
                            &status);
}
