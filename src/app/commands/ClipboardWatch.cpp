#include "app/commands/ClipboardWatch.h"

#include "platform/Prompt.h"
#include "settings/IniParam.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QMimeData>
#include <QToolButton>

namespace {

std::function<QClipboard *()> &ClipboardSource()
{
    static std::function<QClipboard *()> source;
    return source;
}

} // namespace

TClipboardWatch::TClipboardWatch(QWidget &window, QToolButton &clipCheckBtn, QComboBox &findStr,
                                 QAction &findSelectBtn)
    : QObject(&window), m_window(window), m_clipCheckBtn(clipCheckBtn), m_findStr(findStr),
      m_findSelectBtn(findSelectBtn)
{
    setObjectName("ClipboardWatch");
    // clicked, not toggled: only the user's press switches the watch.
    connect(&m_clipCheckBtn, &QToolButton::clicked, this, &TClipboardWatch::ClipCheckBtnClick);
}

void TClipboardWatch::SetClipboardSource(std::function<QClipboard *()> source)
{
    ClipboardSource() = std::move(source);
}

void TClipboardWatch::ClipCheckBtnClick()
{
    if (m_clipCheckBtn.isChecked())
        JoinClipboardChain();
    else
        LeaveClipboardChain();
}

void TClipboardWatch::JoinClipboardChain()
{
    if (FClipJoined)
        return;
    const auto &source = ClipboardSource();
    m_clipboard = source ? source() : QGuiApplication::clipboard();
    // Qt tells of changes only, never of the contents at the moment of connecting: watching
    // is armed at once, and what the clipboard holds now is not taken.
    if (m_clipboard)
        m_watch = connect(m_clipboard, &QClipboard::dataChanged, this,
                          &TClipboardWatch::ClipboardChanged);
    else
        Prompt::Message(&m_window, QMessageBox::NoIcon, tr("Cannot watch the clipboard."),
                        QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok);
    FClipJoined = true;
}

void TClipboardWatch::LeaveClipboardChain()
{
    if (FClipJoined)
        disconnect(m_watch);
    m_clipboard = nullptr;
    FClipJoined = false;
}

void TClipboardWatch::ResetButton()
{
    LeaveClipboardChain();
    m_clipCheckBtn.setChecked(false);
    m_clipCheckBtn.setEnabled(InitParam.ClipboardMode > 0);
}

void TClipboardWatch::ClipboardChanged()
{
    const QMimeData *data = m_clipboard->mimeData(QClipboard::Clipboard);
    if (!data || !data->hasText())
        return;
    m_findStr.setEditText(data->text());
    if (InitParam.ClipboardMode != 2)
        return;
    m_findSelectBtn.trigger();
    BringToFront();
}

// The window manager may refuse to hand over the focus; the window is raised as far as it
// allows.
void TClipboardWatch::BringToFront()
{
    m_window.setWindowState((m_window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    m_window.raise();
    m_window.activateWindow();
}
