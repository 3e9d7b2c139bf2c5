#include <QApplication>
#include <cstdio>
#include <filesystem>
#include <gmock/gmock.h>
#include <string_view>
#include <unistd.h>

namespace {

// Tests named Unprivileged... rely on permission bits, which bind every user but root; ctest
// runs them as an ordinary user (see pelmora_add_tests). Started by hand as root, they are
// left out, and the run says why.
void LeaveOutUnprivilegedTestsForRoot(const char *program)
{
    if (::geteuid() != 0)
        return;
    const testing::UnitTest &tests = *testing::UnitTest::GetInstance();
    int count = 0;
    for (int suite = 0; suite < tests.total_test_suite_count(); ++suite)
        for (int test = 0; test < tests.GetTestSuite(suite)->total_test_count(); ++test)
            count += std::string_view(tests.GetTestSuite(suite)->GetTestInfo(test)->name())
                         .starts_with("Unprivileged");
    if (count == 0)
        return;
    std::string filter = GTEST_FLAG_GET(filter);
    filter += filter.find('-') == std::string::npos ? "-" : ":";
    GTEST_FLAG_SET(filter, filter + PELMORA_UNPRIVILEGED_FILTER);
    std::printf("%d tests named Unprivileged... left out: root ignores permission bits "
                "(ctest -R %s_unprivileged runs them as uid 65534).\n",
                count, std::filesystem::path(program).filename().c_str());
}

} // namespace

// Every test runs inside a QApplication on the offscreen platform, so widget tests and
// plain unit tests share one main.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                    : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QApplication::setApplicationName("Pelmora");
    ::testing::InitGoogleMock(&argc, argv);
    LeaveOutUnprivilegedTestsForRoot(argv[0]);
    return RUN_ALL_TESTS();
}
