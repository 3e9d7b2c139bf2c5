#pragma once

#include "TestDir.h"

#include <cstdlib>
#include <optional>
#include <string>

// Points XDG_DATA_HOME at a temporary folder while it lives, so that no test touches the
// user's own trash; the home trash is then <that folder>/Trash/.
class ScopedDataHome
{
  public:
    ScopedDataHome()
    {
        if (const char *old = std::getenv("XDG_DATA_HOME"))
            m_saved = old;
        ::setenv("XDG_DATA_HOME", m_dir.path().c_str(), 1);
    }
    ~ScopedDataHome()
    {
        if (m_saved)
            ::setenv("XDG_DATA_HOME", m_saved->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
    }
    ScopedDataHome(const ScopedDataHome &) = delete;
    ScopedDataHome &operator=(const ScopedDataHome &) = delete;

    TestDir &dir() { return m_dir; }
    std::string trash() const { return m_dir.path() + "Trash/"; }

  private:
    TestDir m_dir;
    std::optional<std::string> m_saved;
};
