#include "ClipboardWatch.h"

#include "Main.h"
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

TClipboardWatch::TClipboardWatch(TForm1 &form) : QObject(&form), m_form(form)
{
    setObjectName("ClipboardWatch");
    // clicked, not toggled: only the user's press switches the watch.
    connect(m_form.ClipCheckBtn, &QToolButton::clicked, this, &TClipboardWatch::ClipCheckBtnClick);
}

void TClipboardWatch::SetClipboardSource(std::function<QClipboard *()> source)
{
    ClipboardSource() = std::move(source);
}

void TClipboardWatch::ClipCheckBtnClick()
{
    if (m_form.ClipCheckBtn->isChecked())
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
        Prompt::Message(&m_form, QMessageBox::NoIcon,
                        QString::fromUtf8("SetClipboardViewer() に失敗しました"), QMessageBox::Ok,
                        QMessageBox::Ok, QMessageBox::Ok);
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
    m_form.ClipCheckBtn->setChecked(false);
    m_form.ClipCheckBtn->setEnabled(InitParam.ClipboardMode > 0);
}

void TClipboardWatch::ClipboardChanged()
{
    const QMimeData *data = m_clipboard->mimeData(QClipboard::Clipboard);
    if (!data || !data->hasText())
        return;
    m_form.FindStr->setEditText(data->text());
    if (InitParam.ClipboardMode != 2)
        return;
    m_form.FindSelectBtn->trigger();
    BringToFront();
}

// The window manager may refuse to hand over the focus; the window is raised as far as it
// allows.
void TClipboardWatch::BringToFront()
{
    m_form.setWindowState((m_form.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    m_form.raise();
    m_form.activateWindow();
}
