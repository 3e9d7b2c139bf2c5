#pragma once

// The columns of ListView1: their default widths in the view's font (Size, ATTR and Date fit
// their widest values), the width that shows them all, and the header's popup menu
// (ColumnMenu) that shows or hides the Length and Resolution columns and keeps the choice in
// the settings.

#include <QCoreApplication>

class QAction;
class TFileListView;

class TFileListColumns
{
    // Its texts keep the context they were first translated in.
    Q_DECLARE_TR_FUNCTIONS(TFileListPane)

  public:
    // Sets the view's widths and builds its header's popup menu; the media columns start
    // hidden.
    explicit TFileListColumns(TFileListView &view);

    // The view's width that shows every column of its default layout, the Folder column
    // with room for a good part of a path, in the font in use.
    int WidthShowingEveryColumn() const;
    // Shows or hides the Length and Resolution columns.
    void ShowMediaColumns(bool length, bool resolution);

  private:
    void SetColumnWidths();
    void BuildHeaderMenu();

    TFileListView &m_view;
    QAction *m_lengthColumn = nullptr; // the header's popup items
    QAction *m_resolutionColumn = nullptr;
};
