#pragma once

// The byte layout of what goes between the window's process and the parser process: numbers
// in the machine's own order (both ends are the same program's build) and strings with their
// length before them. A reader that meets too few bytes stops and says so, so a damaged or
// cut message gives an error, never a read beyond it.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

class TWireWriter
{
  public:
    template <typename T> TWireWriter &Put(T value)
    {
        static_assert(std::is_arithmetic_v<T>);
        m_bytes.append(reinterpret_cast<const char *>(&value), sizeof value);
        return *this;
    }
    TWireWriter &Put(std::string_view text)
    {
        Put(std::uint64_t(text.size()));
        m_bytes.append(text);
        return *this;
    }
    TWireWriter &Put(const std::string &text) { return Put(std::string_view(text)); }
    TWireWriter &Put(const char *text) { return Put(std::string_view(text)); }

    const std::string &Bytes() const { return m_bytes; }
    std::string Take() { return std::move(m_bytes); }

  private:
    std::string m_bytes;
};

class TWireReader
{
  public:
    explicit TWireReader(std::string_view bytes) : m_rest(bytes) {}

    template <typename T> T Get()
    {
        static_assert(std::is_arithmetic_v<T>);
        T value{};
        if (m_rest.size() < sizeof value) {
            m_ok = false;
            m_rest = {};
            return value;
        }
        std::memcpy(&value, m_rest.data(), sizeof value);
        m_rest.remove_prefix(sizeof value);
        return value;
    }
    std::string GetString()
    {
        const auto size = Get<std::uint64_t>();
        if (!m_ok || size > m_rest.size()) {
            m_ok = false;
            m_rest = {};
            return {};
        }
        std::string text(m_rest.substr(0, size));
        m_rest.remove_prefix(size);
        return text;
    }
    // Whether every value asked for so far was there.
    bool Ok() const { return m_ok; }

  private:
    std::string_view m_rest;
    bool m_ok = true;
};
