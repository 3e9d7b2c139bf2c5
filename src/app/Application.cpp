#include "app/Application.h"

#include "app/ExitDeadline.h"
#include "app/Main.h"
#include "app/TerminationSignals.h"
#include "platform/CommandLineFolder.h"
#include "platform/CommandLineHelp.h"
#include "platform/ConfigLocation.h"
#include "platform/DesktopIdentity.h"
#include "platform/DisplayPlatform.h"
#include "platform/Prompt.h"
#include "settings/IniParam.h"
#include "tree/FolderTree.h"

#include <QApplication>
#include <QLocale>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

// From the window's end to the process's end, at most; a second with room to spare.
constexpr std::chrono::milliseconds exitLimit{800};

// Whether the settings ask for clipboard observation, read before the window reads them.
bool WatchesClipboard()
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return false;
    TInitParam settings;
    try {
        settings.Load(ConfigFilePathFor(program.string(), ".ini"));
    } catch (const std::exception &) {
        return false;
    }
    return settings.ClipboardMode > 0;
}

} // namespace

int RunPelmora(int argc, char **argv)
{
    if (const TCommandLineRequest request = CommandLineRequest(argc, argv);
        request != TCommandLineRequest::Window) {
        // No window and no display: a translation needs only the core application.
        QCoreApplication app(argc, argv);
        const std::unique_ptr<QTranslator> translation = InstallTranslation(QLocale::system());
        const QString text =
            request == TCommandLineRequest::Help ? CommandLineHelpText() : CommandLineVersionText();
        std::fputs(text.toLocal8Bit().constData(), stdout);
        return 0;
    }
    // The display is chosen before Qt starts; a session's choice is the user's.
    if (const TDisplaySession session = CurrentDisplaySession(argc, argv);
        !session.WaylandDisplay.empty() && StartUnderXWayland(session, WatchesClipboard()))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv); // takes Qt's own options out of argv
    QApplication::setApplicationName("Pelmora");
    UseDesktopIdentity();
    const std::unique_ptr<QTranslator> translation = InstallTranslation(QLocale::system());

    auto window = std::make_unique<TForm1>();
    CloseOnTerminationSignals(window.get());
    window->show();
    OpenCommandLineFolder(*window, argc, argv);
    const int result = app.exec();
    window->StoreState();

    // The settings are written last, once the main window is gone, or by the deadline should
    // a thread stuck in a library call keep the window's parts from going.
    std::string saveError;
    TExitDeadline deadline(
        exitLimit,
        [&saveError] {
            try {
                InitParam.Save();
            } catch (const std::exception &error) {
                saveError = error.what();
                std::fprintf(stderr, "pelmora: %s\n", error.what());
            }
        },
        result);
    window.reset();
    deadline.Finish();
    if (!saveError.empty())
        Prompt::Error(nullptr, QString::fromLocal8Bit(saveError.c_str()));
    return result;
}

std::unique_ptr<QTranslator> InstallTranslation(const QLocale &locale)
{
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(locale, "pelmora", "_", ":/i18n") ||
        !QCoreApplication::installTranslator(translator.get()))
        return nullptr;
    return translator;
}

void OpenCommandLineFolder(TForm1 &window, int argc, char **argv)
{
    const std::string folder = CommandLineFolder(argc, argv);
    if (!folder.empty())
        window.findChild<TFolderTree *>("FolderTree1")->SelectFolder(folder);
}
