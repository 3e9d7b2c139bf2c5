#include "TestDir.h"

#include <QImage>
#include <QProcess>
#include <QSettings>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

namespace {

const std::string Id = "io.github.pelmora.Pelmora";

struct Finished
{
    int exitCode = -1;
    std::string output;
};

Finished
RunProgram(const QString &program, const QStringList &arguments,
           const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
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
    static void SetUpTestSuite()
    {
        destination = std::make_unique<TestDir>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DESTDIR", QString::fromStdString(destination->path()));
        install = RunProgram(PELMORA_CMAKE, {"--install", PELMORA_BUILD_DIR, "--prefix", "/usr"},
                             environment);
    }
    static void TearDownTestSuite() { destination.reset(); }

    void SetUp() override { ASSERT_EQ(install.exitCode, 0) << install.output; }

    static std::string Path(const std::string &relative) { return *destination / relative; }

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
    ASSERT_EQ(::stat(path.c_str(), &info), 0) << path;
    EXPECT_GT(info.st_size, 0);
    if (GetParam().iconSize > 0) {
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
                      InstalledFile{"usr/share/icons/hicolor/128x128/apps/" + Id + ".png", 128}));

TEST_F(Installed, ProgramsAreExecutable)
{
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
    EXPECT_NE(text.find("<release version=\"1.1.1.8\""), std::string::npos);
}

} // namespace
