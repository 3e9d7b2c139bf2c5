/*
 * Tests the order of places where the configuration folder is looked for. An explicit folder
 * variable comes first, then the program folder if it holds the named ini file, then an absolute
 * XDG_CONFIG_HOME, and last HOME/.config. TEnvironment changes variables for one test and puts
 * them back when it is destroyed.
 */
#include "TestDir.h"
#include "core/ConfigFolder.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// Sets or clears an environment variable for one test, putting the old value back after.
class TEnvironment
{
  public:
    // The previous value, or the fact that there was none, is saved before the change; a null
    // value unsets the variable.
    void Set(const char *name, const char *value)
    {
        const char *old = std::getenv(name);
        m_saved.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~TEnvironment()
    {
        // Restoring in reverse means a variable set three times, as XDG_CONFIG_HOME is here, ends
        // at the value it had before the first Set.
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second)
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                ::unsetenv(it->first.c_str());
        }
    }

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// The program and the command-line tool must agree on where the folder list lives.
TEST(ConfigFolder, FollowsTheEnvironmentThenAPortableCopyThenXdg)
{
    TestDir dir;
    dir.file("portable/pelmora.ini");
    dir.folder("installed");
    TEnvironment env;
    env.Set("HOME", "/home/someone");
    env.Set("PELMORA_CONFIG_DIR", "/chosen");
    env.Set("XDG_CONFIG_HOME", "/xdg");
    EXPECT_EQ(ConfigFolder(dir / "portable", "pelmora"), "/chosen");
    env.Set("PELMORA_CONFIG_DIR", nullptr);
    EXPECT_EQ(ConfigFolder(dir / "portable", "pelmora"), dir / "portable");
    // With the name other there is no other.ini in that folder. The XDG path is still expected to
    // end in pelmora.
    EXPECT_EQ(ConfigFolder(dir / "portable", "other"), "/xdg/pelmora");
    EXPECT_EQ(ConfigFolder(dir / "installed", "pelmora"), "/xdg/pelmora");
    EXPECT_EQ(ConfigFolder("", "pelmora"), "/xdg/pelmora");
    env.Set("XDG_CONFIG_HOME", "relative"); // invalid by the base-directory rules
    EXPECT_EQ(ConfigFolder("", "pelmora"), "/home/someone/.config/pelmora");
    env.Set("XDG_CONFIG_HOME", nullptr);
    EXPECT_EQ(ConfigFolder("", "pelmora"), "/home/someone/.config/pelmora");
}

TEST(ConfigFolder, ProgramFolderIsTheTestsOwn)
{
    const std::string folder = ProgramFolder();
    ASSERT_FALSE(folder.empty());
    // The executable of this test is expected inside the folder that ProgramFolder reports.
    EXPECT_TRUE(PathExists(folder + "/core_ConfigFolder_test"));
}

} // namespace
