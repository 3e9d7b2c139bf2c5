#pragma once

// The "Setup..." command of the main window.

#include <QObject>

class QAction;
class QWidget;
class TClipboardWatch;
class TFileListCommands;
class TFolderTree;

class TSetupCommand : public QObject
{
    Q_OBJECT
  public:
    TSetupCommand(QWidget &window, QAction &setupBtn, TClipboardWatch &clipboardWatch,
                  TFolderTree &tree, TFileListCommands &listCommands);

    // Runs a fresh setup dialog on the settings. After OK the clipboard watch stops, its
    // button shows the new mode, and the folder tree shows or hides archives. The rows shown
    // stay: only a new round size scans a tree folder again (its near-size marks change;
    // folder-list entries have round sizes of their own).
    void SetupBtnClick();

  private:
    QWidget &m_window;
    TClipboardWatch &m_clipboardWatch;
    TFolderTree &m_tree;
    TFileListCommands &m_listCommands;
};
