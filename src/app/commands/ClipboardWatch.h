#pragma once

// Clipboard observation: while ClipCheckBtn is down, text that any application copies becomes
// the find text (mode 1), and Find+Select then runs on it with the window brought to the
// front (mode 2). ClipboardMode (settings) picks the mode; 0 leaves the button disabled.

#include <QMetaObject>
#include <QObject>
#include <functional>

class QAction;
class QClipboard;
class QComboBox;
class QToolButton;
class QWidget;

class TClipboardWatch : public QObject
{
    Q_OBJECT
  public:
    // Watches while clipCheckBtn is down; puts the text into findStr and runs findSelectBtn.
    TClipboardWatch(QWidget &window, QToolButton &clipCheckBtn, QComboBox &findStr,
                    QAction &findSelectBtn);

    // The button's click, after it changed its state: down joins, up leaves.
    void ClipCheckBtnClick();
    // Starts watching. The contents present now are never taken, only later changes. When
    // the platform offers no clipboard, says so; the watch counts as joined all the same, so
    // the button's next click leaves as usual.
    void JoinClipboardChain();
    // Stops watching; nothing when not watching.
    void LeaveClipboardChain();
    // Start-up and a confirmed setup: not watching, the button up and enabled exactly when
    // ClipboardMode is above 0.
    void ResetButton();

    bool Joined() const { return FClipJoined; }

    // Where the clipboard to watch comes from; an empty function (the default) gives the
    // application's. A test gives one that answers nullptr to stand for a platform without a
    // clipboard.
    static void SetClipboardSource(std::function<QClipboard *()> source);

  private:
    // The clipboard's contents changed: text only, taken unchanged.
    void ClipboardChanged();
    void BringToFront();

    QWidget &m_window;
    QToolButton &m_clipCheckBtn;
    QComboBox &m_findStr;
    QAction &m_findSelectBtn;
    QClipboard *m_clipboard = nullptr;
    QMetaObject::Connection m_watch;
    bool FClipJoined = false;
};
