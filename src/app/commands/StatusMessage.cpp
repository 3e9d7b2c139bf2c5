/*
 * Builds command result lines and shows them in the status bar of the main window that holds a
 * given widget. The bar is found through the widget's top-level window; when that window is not a
 * QMainWindow, showing does nothing and reading returns an empty string.
 */
#include "app/commands/StatusMessage.h"

#include "core/StrLibs.h"
#include "platform/Text.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QStatusBar>

namespace {

// Long enough to read and act on; a later word replaces it at once.
constexpr int shownMs = 30'000;

QStatusBar *StatusBarOf(const QWidget &inWindow)
{
    auto *window = qobject_cast<QMainWindow *>(inWindow.window());
    return window ? window->statusBar() : nullptr;
}

} // namespace

QString FilesText(std::size_t count)
{
    // One file is a special case; other counts get comma grouping through IntToCommaStr, so 1234
    // gives "1,234 files" and 0 gives "0 files".
    return count == 1 ? QCoreApplication::translate("StatusMessage", "1 file")
                      : QCoreApplication::translate("StatusMessage", "%1 files")
                            .arg(ToDisplay(IntToCommaStr(std::int64_t(count))));
}

QString UndoableResult(const QString &text)
{
    return text + " " + QCoreApplication::translate("StatusMessage", "Ctrl+Z undoes.");
}

void ShowStatusMessage(const QWidget &inWindow, const QString &text)
{
    if (QStatusBar *bar = StatusBarOf(inWindow))
        bar->showMessage(text, shownMs);
}

QString StatusMessage(const QWidget &inWindow)
{
    const QStatusBar *bar = StatusBarOf(inWindow);
    return bar ? bar->currentMessage() : QString();
}
