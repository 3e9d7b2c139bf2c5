/*
 * Reruns the current gtest test in a child process under xvfb-run on Qt's xcb platform, and drives
 * X11 input there with xdotool. RunUnderXvfb starts this same executable, filtered to the current
 * test, and marks the child with an environment variable. It then turns the child's exit code and
 * output into a skip, a pass or a failure. The xdotool helpers are meant to run inside that child,
 * where the virtual display is.
 */
#include "UnderXvfb.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <string>

bool ProgramFound(const char *program)
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty();
}

void RunUnderXvfb(const std::vector<const char *> &tools)
{
    constexpr const char *kChildMark = "PELMORA_TEST_UNDER_XVFB";
    // The mark is set only for the child, so seeing it here means the child was not on xcb and
    // came back into this function.
    if (qEnvironmentVariableIsSet(kChildMark))
        FAIL() << "started under xvfb-run, but the platform is "
               << QGuiApplication::platformName().toStdString();
    // Every missing program is collected, so the skip message names all of them at once.
    std::string missing;
    for (const char *tool : tools) {
        if (!ProgramFound(tool))
            missing += std::string(" ") + tool;
    }
    if (!ProgramFound("xvfb-run"))
        missing += " xvfb-run";
    // GTEST_SKIP and FAIL return from this function only, not from the calling test body.
    if (!missing.empty())
        GTEST_SKIP() << "missing:" << missing
                     << "; the test with real X11 input is not tried (scripts/setup installs them)";

    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert(kChildMark, "1");
    environment.insert("ASAN_OPTIONS", "detect_leaks=0"); // the X11 libraries keep caches
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // -a lets xvfb-run pick a free display; for suite S and test T the filter is
    // --gtest_filter=S.T, so the child runs just that test.
    child.start("xvfb-run",
                {"-a", QCoreApplication::applicationFilePath(),
                 QString("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name())});
    ASSERT_TRUE(child.waitForStarted(10000));
    ASSERT_TRUE(child.waitForFinished(120000));
    // Standard output and error are merged, so this holds gtest's lines and any error from Xvfb.
    const QString output = QString::fromLocal8Bit(child.readAll());
    // A skip inside the child, or a display that would not start, skips here too, with the child's
    // output as the reason.
    if (output.contains("[  SKIPPED ]") || output.contains("Xvfb failed to start"))
        GTEST_SKIP() << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // Exit code 0 alone is not taken as a pass; the output must also show one test passed, so a
    // filter that matched nothing fails.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

void PressKeysWithXdotool(const char *keys)
{
    QProcess xdotool;
    xdotool.start("xdotool", {"key", keys});
    ASSERT_TRUE(xdotool.waitForFinished(30000));
    ASSERT_EQ(xdotool.exitCode(), 0);
}

void StartXdotool(QProcess &xdotool, const QStringList &commands)
{
    xdotool.setProcessChannelMode(QProcess::MergedChannels);
    xdotool.start("xdotool", commands);
    ASSERT_TRUE(xdotool.waitForStarted(10000));
}
