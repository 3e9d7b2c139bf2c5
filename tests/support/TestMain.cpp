#include <gmock/gmock.h>

#include <QApplication>

// Every test runs inside a QApplication on the offscreen platform, so widget tests and
// plain unit tests share one main.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                    : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QApplication::setApplicationName("Pelmora");
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
