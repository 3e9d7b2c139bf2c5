/*
 * Sizes and arranges the file-list view's header and gives it a popup menu for the two media
 * columns. The constructor first fits the columns before Folder to their widest expected texts,
 * then builds the menu. Building the menu also sizes Length and Resolution, moves them in front of
 * Folder and hides them. ShowMediaColumns keeps the menu checks and the hidden sections in step;
 * the menu's handler stores the choice in InitParam before applying it.
 */
#include "app/filelist/FileListColumns.h"

#include "app/filelist/FileListModel.h"
#include "app/filelist/FileListView.h"
#include "controls/ColumnWidth.h"
#include "platform/FileTypes.h"
#include "settings/IniParam.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QStyle>
#include <algorithm>

TFileListColumns::TFileListColumns(TFileListView &view) : m_view(view)
{
    SetColumnWidths();
    m_view.horizontalHeader()->setStretchLastSection(true);
    m_view.horizontalHeader()->setSectionsClickable(true);
    m_view.horizontalHeader()->setSortIndicatorShown(false);
    BuildHeaderMenu();
}

void TFileListColumns::SetColumnWidths()
{
    // The widest values of the columns read whole; for Type, the names of the media types
    // the list is mostly for.
    static const char *const widest[TFileListModel::colFolder] = {"", "H =", "9,999,999,999 KB", "",
                                                                  "2026/12/16 14:05"};
    // Only the extensions matter: each name is looked up to get the type name TFileTypes gives
    // that media type, and the widest of those sets the Type column.
    static const char *const mediaFiles[] = {
        "x.wmv", "x.asf", "x.avi", "x.mpg", "x.mp4", "x.m4v", "x.mkv", "x.mov", "x.webm",
        "x.flv", "x.3gp", "x.ts",  "x.mp3", "x.wma", "x.wav", "x.m4a", "x.ogg", "x.flac"};
    int wanted[TFileListModel::colFolder] = {};
    // colFolder serves as the count of columns before Folder. The empty texts for Name and Type
    // yield a minimal width, so those columns fall back to their scaled defaults.
    for (int column = 0; column < TFileListModel::colFolder; ++column)
        wanted[column] = WidthForText(m_view, QString::fromLatin1(widest[column]));
    TFileTypes types;
    for (const char *file : mediaFiles)
        wanted[TFileListModel::colType] =
            std::max(wanted[TFileListModel::colType],
                     WidthForText(m_view, types.Lookup(file, false).TypeName));
    // Each column takes the larger of its scaled default and its widest text. For example, a
    // default of 80 scaled to 100 in a bigger font, against text needing 120, gives 120.
    for (int column = 0; column < TFileListModel::colFolder; ++column) {
        const int scaled = ScaledWidth(m_view, TFileListModel::ColumnWidths[column]);
        m_view.horizontalHeader()->resizeSection(column, std::max(scaled, wanted[column]));
    }
}

int TFileListColumns::WidthShowingEveryColumn() const
{
    // The room of the Folder column, in the 8-point font the default widths assume.
    const int folderRoom = 200;
    // The total is the Folder room, the frame on both sides, the vertical scroll bar's width and
    // every section before Folder, so hidden media columns add nothing.
    int width = ScaledWidth(m_view, folderRoom) + 2 * m_view.frameWidth() +
                m_view.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &m_view);
    for (int column = 0; column < TFileListModel::colFolder; ++column)
        width += m_view.horizontalHeader()->sectionSize(column);
    return width;
}

void TFileListColumns::BuildHeaderMenu()
{
    QHeaderView &header = *m_view.horizontalHeader();
    auto *menu = new QMenu(&header);
    menu->setObjectName("ColumnMenu");
    m_lengthColumn = menu->addAction(tr("Length"));
    m_lengthColumn->setObjectName("LengthColumn1");
    m_resolutionColumn = menu->addAction(tr("Resolution"));
    m_resolutionColumn->setObjectName("ResolutionColumn1");
    for (QAction *column : {m_lengthColumn, m_resolutionColumn}) {
        column->setCheckable(true);
        // A single handler serves both items and reads both check states, so whichever item is
        // clicked, InitParam and the view receive the full pair.
        QObject::connect(column, &QAction::triggered, menu, [this] {
            InitParam.LengthColumn = m_lengthColumn->isChecked();
            InitParam.ResolutionColumn = m_resolutionColumn->isChecked();
            ShowMediaColumns(InitParam.LengthColumn, InitParam.ResolutionColumn);
        });
    }
    header.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&header, &QWidget::customContextMenuRequested, menu,
                     [&header, menu](const QPoint &at) { menu->popup(header.mapToGlobal(at)); });
    // Widths are sized for the largest values expected: durations up to 99:59:59 and a 3840x2160
    // frame.
    const int widths[] = {WidthForText(m_view, "99:59:59"), WidthForText(m_view, "3840x2160")};
    header.resizeSection(TFileListModel::colLength, widths[0]);
    header.resizeSection(TFileListModel::colResolution, widths[1]);
    // Shown before the Folder column, which stays the last and keeps the room that is left.
    for (const int column : {TFileListModel::colLength, TFileListModel::colResolution})
        header.moveSection(header.visualIndex(column),
                           header.visualIndex(TFileListModel::colFolder));
    // The columns start hidden and unchecked whatever InitParam holds; applying the saved choice
    // is left to the caller.
    ShowMediaColumns(false, false);
}

void TFileListColumns::ShowMediaColumns(bool length, bool resolution)
{
    // setChecked does not emit triggered, so calling this from the menu handler does not run the
    // handler again.
    m_lengthColumn->setChecked(length);
    m_resolutionColumn->setChecked(resolution);
    m_view.horizontalHeader()->setSectionHidden(TFileListModel::colLength, !length);
    m_view.horizontalHeader()->setSectionHidden(TFileListModel::colResolution, !resolution);
}
