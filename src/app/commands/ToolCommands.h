#pragma once

// Handing the listed files to other programs: Open (the associated application, or the
// folder in the tree), Open by Player, and the four media tools Player, Maker, Recover and
// Encoder. Each file is one argument of the started program; no shell is involved.

#include <QObject>
#include <array>
#include <functional>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QToolBar;
class QWidget;
class TFileListPane;
class TFolderTree;
class TMActionList;

class TToolCommands : public QObject
{
    Q_OBJECT

  public:
    // Fills actionList (MActionList1) with the four tool actions of toolBar (ToolBar3), by
    // Tag, and connects them, Open's double click and the popup items of this unit.
    TToolCommands(QWidget &window, TFileListPane &files, TFolderTree &tree, QToolBar &toolBar,
                  const std::array<QAction *, 4> &toolActions, TMActionList &actionList);

    // --- file-list popup items ----------------------------------------------------------
    QAction *Open2 = nullptr; // "Open", Enter
    QAction *Open1 = nullptr; // "Open by Player", Page Up
    QMenu *Tools1 = nullptr;  // "Tools": Player1, Editor1, Recover1, Encoder1

    // The first selected row only: a folder is selected in the folder tree (which lists
    // it), a file opens with its application.
    void ListViewOpenClick();
    // Every selected row, folders included, to the player; nothing without a selection.
    void Open1Click();
    // Starts the tool of the action's Tag (0 Player, 1 Maker, 2 Recover, 3 Encoder). Only
    // the Player gets files: the selected rows, when the file list has the keyboard focus.
    void PlayerActionExecute(const QAction &sender);

  private:
    void BuildActions(QWidget &window, QToolBar &toolBar,
                      const std::array<QAction *, 4> &toolActions, TMActionList &actionList);
    // Full paths of the selected rows in view order.
    std::vector<std::string> SelectedPaths() const;
    // Starts the program; a program that cannot start is reported in a message, which says
    // where to choose another when it is not installed.
    void Start(const std::string &program, const std::vector<std::string> &arguments);
    // Runs start; a program that cannot start is reported in a message.
    void Report(const std::function<void()> &start);

    TFileListPane &m_files;
    TFolderTree &m_tree;
    QWidget &m_window;
};
