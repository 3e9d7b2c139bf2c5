#pragma once

// The "Setup..." command of the main window.

#include <QObject>

class QAction;
class QWidget;
class TClipboardWatch;
class TFolderTree;

class TSetupCommand : public QObject
{
    Q_OBJECT
  public:
    TSetupCommand(QWidget &window, QAction &setupBtn, TClipboardWatch &clipboardWatch,
                  TFolderTree &tree);

    // Runs a fresh setup dialog on the settings. After OK the clipboard watch stops, its
    // button shows the new mode, and the folder tree shows or hides archives.
    void SetupBtnClick();

  private:
    QWidget &m_window;
    TClipboardWatch &m_clipboardWatch;
    TFolderTree &m_tree;
};
