/*
 * Checks where settings files go: a nonempty settings-folder variable comes first, then the
 * executable's own folder but only when a .ini file already sits beside it, then a folder under
 * XDG_CONFIG_HOME, then one under HOME's .config. Each row sets the environment through
 * ScopedVariable, asks for both file endings, and checks the chosen folder now exists.
 */
#include "TestDir.h"
#include "platform/ConfigLocation.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Sets or unsets an environment variable for one test and puts the old value back.
class ScopedVariable
{
  public:
    // Keeps the earlier value, if any, for the destructor to restore; with none, m_old stays empty
    // and the destructor unsets the variable. Only the name's pointer is held, so it must outlive
    // the object.
    ScopedVariable(const char *name, const std::optional<std::string> &value) : m_name(name)
    {
        if (const char *old = std::getenv(name))
            m_old = old;
        set(value);
    }
    ~ScopedVariable() { set(m_old); }

  private:
    void set(const std::optional<std::string> &value)
    {
        if (value)
            ::setenv(m_name, value->c_str(), 1);
        else
            ::unsetenv(m_name);
    }
    const char *m_name;
    std::optional<std::string> m_old;
};

// The order matters: each value is the index of its folder in the expected array of the test.
enum class Folder { Variable, Beside, XdgConfigHome, HomeConfig };

struct LocationCase
{
    const char *name;
    const char *variable;         // $PELMORA_CONFIG_DIR below the test folder; nullptr: unset
    const char *besideExecutable; // a file already beside the executable, or nullptr
    bool xdgConfigHomeSet;
    Folder expected;
};

void PrintTo(const LocationCase &row, std::ostream *out)
{
    *out << row.name;
}

class ConfigLocation : public ::testing::TestWithParam<LocationCase>
{
};

TEST_P(ConfigLocation, SettingsFolderFollowsTheRules)
{
    const LocationCase &row = GetParam();
    TestDir dir;
    dir.folder("program");
    if (row.besideExecutable)
        dir.file(std::string("program/") + row.besideExecutable, "ROUNDSIZE=4096\r\n");
    const ScopedVariable variable(
        "PELMORA_CONFIG_DIR",
        row.variable ? std::optional<std::string>(*row.variable ? dir / row.variable : "")
                     : std::nullopt);
    const ScopedVariable xdg("XDG_CONFIG_HOME", row.xdgConfigHomeSet
                                                    ? std::optional<std::string>(dir / "xdg")
                                                    : std::nullopt);
    // HOME always points into the test folder, so the last rule never touches the real home.
    const ScopedVariable home("HOME", dir / "home");

    const std::string expected[] = {dir / "chosen", dir / "program", dir / "xdg/pelmora",
                                    dir / "home/.config/pelmora"};
    const std::string &folder = expected[int(row.expected)];

    // The file name is the executable's name with the ending appended: ".../program/pelmora" with
    // ".ini" gives "pelmora.ini"; the ending never moves the folder.
    EXPECT_EQ(ConfigFilePathFor(dir / "program/pelmora", ".ini"), folder + "/pelmora.ini");
    EXPECT_EQ(ConfigFilePathFor(dir / "program/pelmora", ".lst"), folder + "/pelmora.lst");
    // The folder is made when missing, so the first save can write there.
    EXPECT_TRUE(PathExists(folder));
}

INSTANTIATE_TEST_SUITE_P(
    Rules, ConfigLocation,
    ::testing::Values(
        LocationCase{"VariableWinsOverAPortableCopy", "chosen", "pelmora.ini", true,
                     Folder::Variable},
        LocationCase{"EmptyVariableCountsAsUnset", "", nullptr, true, Folder::XdgConfigHome},
        LocationCase{"PortableCopyKeepsItsSettingsBeside", nullptr, "pelmora.ini", true,
                     Folder::Beside},
        // A writable program folder alone once made an installed program write beside itself.
        LocationCase{"WritableProgramFolderWithoutSettingsIsNotUsed", nullptr, nullptr, true,
                     Folder::XdgConfigHome},
        LocationCase{"FolderListAloneIsNoPortableCopy", nullptr, "pelmora.lst", true,
                     Folder::XdgConfigHome},
        LocationCase{"WithoutXdgConfigHomeTheHomeConfigFolder", nullptr, nullptr, false,
                     Folder::HomeConfig}),
    [](const ::testing::TestParamInfo<LocationCase> &info) { return info.param.name; });

// A .ini beside the executable makes it a portable copy, so the .lst path lands beside it too and
// takes the executable's name: media-explorer gives media-explorer.lst.
TEST(ConfigLocationNames, FilesAreNamedAfterTheExecutable)
{
    TestDir dir;
    dir.file("portable/media-explorer.ini");
    const ScopedVariable variable("PELMORA_CONFIG_DIR", std::nullopt);

    EXPECT_EQ(ConfigFilePathFor(dir / "portable/media-explorer", ".lst"),
              dir / "portable/media-explorer.lst");
}

} // namespace
