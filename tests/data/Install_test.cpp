#include "TestDir.h"

#include <QImage>
#include <QProcess>
#include <QSettings>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The application id that names the desktop entry, the metainfo, the icon files and the desktop
// entry's Icon value.
const std::string Id = "io.github.pelmora.Pelmora";

struct Finished
{
    // Stays -1 when the process did not start, crashed or never finished.
    int exitCode = -1;
    std::string output;
};

Finished
RunProgram(const QString &program, const QStringList &arguments,
           const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    // Waiting with -1 means no timeout. A failed start or a crash gives exit code -1 and Qt's
    // error text, so callers' exit-code checks fail and show the reason.
    QProcess process;
    process.setProcessEnvironment(environment);
    // Merged channels put stderr in output too, so searches for "error" or option names see
    // everything the tool printed.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit)
        return {-1, "did not run: " + process.errorString().toStdString()};
    return {process.exitCode(), process.readAll().toStdString()};
}

// This build installed once into a temporary DESTDIR under /usr, as the package does.
class Installed : public ::testing::Test
{
  protected:
    // gtest calls this once per suite before its first test, and InstalledFiles and ManualPages
    // inherit it. Each suite derived from Installed therefore installs again into a new
    // destination.
    static void SetUpTestSuite()
    {
        destination = std::make_unique<TestDir>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DESTDIR", QString::fromStdString(destination->path()));
        install = RunProgram(PELMORA_CMAKE, {"--install", PELMORA_BUILD_DIR, "--prefix", "/usr"},
                             environment);
    }
    static void TearDownTestSuite() { destination.reset(); }

    // Every test stops at once when the install failed, printing cmake's output instead of a
    // misleading file check.
    void SetUp() override { ASSERT_EQ(install.exitCode, 0) << install.output; }

    static std::string Path(const std::string &relative) { return *destination / relative; }

    // Static, so all tests of a suite share one destination and one install result.
    static std::unique_ptr<TestDir> destination;
    static Finished install;
};

std::unique_ptr<TestDir> Installed::destination;
Finished Installed::install;

struct InstalledFile
{
    std::string path; // below the destination
    int iconSize;     // a PNG's width and height; 0 for other files
};

// Gives gtest the path as the readable parameter in failure messages.
void PrintTo(const InstalledFile &row, std::ostream *out)
{
    *out << row.path;
}

class InstalledFiles : public Installed, public ::testing::WithParamInterface<InstalledFile>
{
};

TEST_P(InstalledFiles, IsThere)
{
    const std::string path = Path(GetParam().path);
    struct stat info;
    // ASSERT, so a missing file stops before info is read.
    ASSERT_EQ(::stat(path.c_str(), &info), 0) << path;
    EXPECT_GT(info.st_size, 0);
    if (GetParam().iconSize > 0) {
        // A file that cannot be read as an image does not have the expected size, so it fails the
        // check.
        const QImage image(QString::fromStdString(path));
        EXPECT_EQ(image.size(), QSize(GetParam().iconSize, GetParam().iconSize));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Destination, InstalledFiles,
    ::testing::Values(InstalledFile{"usr/bin/pelmora", 0},
                      InstalledFile{"usr/bin/pelmora-twins", 0},
                      InstalledFile{"usr/share/applications/" + Id + ".desktop", 0},
                      InstalledFile{"usr/share/metainfo/" + Id + ".metainfo.xml", 0},
                      InstalledFile{"usr/share/icons/hicolor/scalable/apps/" + Id + ".svg", 0},
                      InstalledFile{"usr/share/icons/hicolor/48x48/apps/" + Id + ".png", 48},
                      InstalledFile{"usr/share/icons/hicolor/128x128/apps/" + Id + ".png", 128},
                      InstalledFile{"usr/share/man/man1/pelmora.1.gz", 0},
                      InstalledFile{"usr/share/man/man1/pelmora-twins.1.gz", 0},
                      InstalledFile{"usr/share/doc/pelmora/copyright", 0}));

TEST_F(Installed, ProgramsAreExecutable)
{
    // X_OK asks whether the running user may execute the file.
    EXPECT_EQ(::access(Path("usr/bin/pelmora").c_str(), X_OK), 0);
    EXPECT_EQ(::access(Path("usr/bin/pelmora-twins").c_str(), X_OK), 0);
}

TEST_F(Installed, DesktopEntryIsValidAndStartsTheProgramWithTheFoldersGiven)
{
    const std::string entry = Path("usr/share/applications/" + Id + ".desktop");
    const Finished validation =
        RunProgram("desktop-file-validate", {QString::fromStdString(entry)});
    EXPECT_EQ(validation.exitCode, 0) << validation.output;
    // It passes with hints only; warnings and errors name themselves.
    EXPECT_EQ(validation.output.find("error"), std::string::npos) << validation.output;
    EXPECT_EQ(validation.output.find("warning"), std::string::npos) << validation.output;

    QSettings desktop(QString::fromStdString(entry), QSettings::IniFormat);
    desktop.beginGroup("Desktop Entry");
    // %F asks the launcher to pass the chosen files or folders as separate arguments.
    EXPECT_EQ(desktop.value("Exec").toString(), "pelmora %F");
    EXPECT_EQ(desktop.value("GenericName").toString(), "Media File Explorer");
    EXPECT_EQ(desktop.value("Icon").toString().toStdString(), Id);
}

TEST_F(Installed, MetainfoIsValid)
{
    const std::string metainfo = Path("usr/share/metainfo/" + Id + ".metainfo.xml");
    const Finished validation =
        RunProgram("appstreamcli", {"validate", "--no-net", QString::fromStdString(metainfo)});
    EXPECT_EQ(validation.exitCode, 0) << validation.output;
    const std::string text = FileContents(metainfo);
    // The software centre finds the entry and the screenshot through these.
    EXPECT_NE(text.find("<launchable type=\"desktop-id\">" + Id + ".desktop</launchable>"),
              std::string::npos);
    EXPECT_NE(text.find("<screenshot type=\"default\">"), std::string::npos);
    // The same release number the programs print, checked in the tests below.
    EXPECT_NE(text.find("<release version=\"1.1.1.8\""), std::string::npos);
}

// The environment of a session without any display, where a window could not open.
QProcessEnvironment WithoutDisplay()
{
    // With these removed there is no display to open, so help and version must answer before any
    // window is created.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(name);
    return environment;
}

TEST_F(Installed, HelpAndVersionAnswerWithoutOpeningAWindow)
{
    const QString pelmora = QString::fromStdString(Path("usr/bin/pelmora"));
    for (const char *option : {"--help", "-h"}) {
        const Finished help = RunProgram(pelmora, {option}, WithoutDisplay());
        EXPECT_EQ(help.exitCode, 0) << help.output;
        // rfind from position 0 returns 0 only when the output begins with the usage line.
        EXPECT_EQ(help.output.rfind("Usage: pelmora [OPTION]... [FOLDER]\n", 0), 0) << help.output;
    }
    const Finished version = RunProgram(pelmora, {"--version"}, WithoutDisplay());
    EXPECT_EQ(version.exitCode, 0) << version.output;
    EXPECT_EQ(version.output, "pelmora (Pelmora) 1.1.1.8\n");
}

// The caption, the package and the metainfo read the same number (see Main_test and
// MetainfoIsValid); both programs print it.
TEST_F(Installed, BothProgramsPrintTheOneVersion)
{
    // The expected text starts with each program's own name but has the same number.
    for (const char *program : {"pelmora", "pelmora-twins"}) {
        const Finished run = RunProgram(QString::fromStdString(Path("usr/bin/") + program),
                                        {"--version"}, WithoutDisplay());
        EXPECT_EQ(run.exitCode, 0) << program;
        EXPECT_EQ(run.output, std::string(program) + " (Pelmora) 1.1.1.8\n");
    }
}

struct ManualPage
{
    std::string program;
    std::string whatis; // what whatis and apropos show for it
    std::vector<std::string> options;
};

void PrintTo(const ManualPage &row, std::ostream *out)
{
    *out << row.program;
}

class ManualPages : public Installed, public ::testing::WithParamInterface<ManualPage>
{
};

TEST_P(ManualPages, IndexedByManAndHoldTheHelp)
{
    const std::string page = Path("usr/share/man/man1/" + GetParam().program + ".1.gz");
    // mandb reads the NAME section through lexgrog; a page it cannot parse is missing from whatis.
    const Finished name = RunProgram("lexgrog", {QString::fromStdString(page)});
    EXPECT_EQ(name.exitCode, 0) << name.output;
    EXPECT_NE(name.output.find(GetParam().whatis), std::string::npos) << name.output;

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A wide page keeps each option on one line, and no hyphenation or justification keeps words
    // unsplit and unpadded, so find can match them.
    environment.insert("MANWIDTH", "200");
    environment.insert("MAN_KEEP_FORMATTING", "");
    const Finished shown = RunProgram(
        "man", {"--no-hyphenation", "--no-justification", "-l", QString::fromStdString(page)},
        environment);
    EXPECT_EQ(shown.exitCode, 0) << shown.output;
    for (const std::string &option : GetParam().options)
        EXPECT_NE(shown.output.find(option), std::string::npos) << option << "\n" << shown.output;
    // The rendered page must carry the same release number.
    EXPECT_NE(shown.output.find("1.1.1.8"), std::string::npos) << shown.output;
    EXPECT_NE(shown.output.find("SEE ALSO"), std::string::npos) << shown.output;
}

INSTANTIATE_TEST_SUITE_P(
    Programs, ManualPages,
    ::testing::Values(
        ManualPage{"pelmora",
                   "pelmora - media file explorer that finds the files that exist twice",
                   {"--help", "--version", "FOLDER", "PELMORA_CONFIG_DIR", "pelmora-twins(1)"}},
        ManualPage{"pelmora-twins",
                   "pelmora-twins - print the groups of files that seem to exist twice",
                   {"--by", "--step", "--format", "--null", "--version", "pelmora(1)"}}),
    [](const ::testing::TestParamInfo<ManualPage> &info) {
        // gtest test names may hold only letters, digits and underscores, so the hyphenated
        // program name is replaced.
        return info.param.program == "pelmora" ? std::string("Pelmora") : std::string("Twins");
    });

// The fields Debian's tools read from a machine-readable copyright file.
TEST_F(Installed, CopyrightIsMachineReadableAndNamesTheLicence)
{
    const std::string text = FileContents(Path("usr/share/doc/pelmora/copyright"));
    // rfind from 0 succeeds only when the file begins with the Format line.
    EXPECT_EQ(
        text.rfind("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n",
                   0),
        0);
    EXPECT_NE(text.find("\nFiles: *\nCopyright: "), std::string::npos);
    // The short licence name closes the Files paragraph and then opens a standalone licence
    // paragraph after a blank line.
    EXPECT_NE(text.find("\nLicense: GPL-3+\n\nLicense: GPL-3+\n"), std::string::npos);
    EXPECT_NE(
        text.find("either version 3 of the License, or\n (at your option) any later version."),
        std::string::npos);
    EXPECT_NE(text.find("\"/usr/share/common-licenses/GPL-3\""), std::string::npos);
    // Every line after a paragraph's fields is a field or a continuation (a leading blank).
    std::istringstream lines(text);
    // Allowed lines are blank, indented continuations, "Field: value" lines, or a field name
    // ending in a colon whose value follows on continuation lines.
    for (std::string line; std::getline(lines, line);)
        EXPECT_TRUE(line.empty() || line[0] == ' ' || line.find(": ") != std::string::npos ||
                    line.back() == ':')
            << line;
}

// The repository's licence is the full text Debian ships for the same licence.
TEST(Licence, IsTheGplVersion3Text)
{
    const std::string debian = "/usr/share/common-licenses/GPL-3";
    // The comparison needs the system's copy, so the test is skipped where it is unreadable.
    if (::access(debian.c_str(), R_OK) != 0)
        GTEST_SKIP() << debian << " is not installed";
    // The two files must match byte for byte.
    EXPECT_EQ(FileContents(PELMORA_SOURCE_DIR "/LICENSE"), FileContents(debian));
}

} // namespace
