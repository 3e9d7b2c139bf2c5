/*
 * Looks up an image index in a fixed table by linear search and returns the named icon of the
 * desktop's theme. The entry's Qt standard icon, taken from the application's style, stands in
 * when the theme has no icon of that name.
 */
#include "Icons.h"

#include <QApplication>
#include <QStyle>

QIcon ImageListIcon(int index)
{
    struct Picture
    {
        int index;
        const char *themeName;
        QStyle::StandardPixmap fallback;
    };
    static const Picture pictures[] = {
        {0, "application-exit", QStyle::SP_DialogCloseButton},
        {1, "edit-find", QStyle::SP_FileDialogContentsView},
        {2, "edit-select-all", QStyle::SP_FileDialogDetailedView},
        {6, "preferences-system", QStyle::SP_FileDialogInfoView},
        {7, "media-playback-start", QStyle::SP_MediaPlay},
        {8, "video-x-generic", QStyle::SP_FileIcon},
        {9, "document-edit", QStyle::SP_FileDialogListView},
        {10, "media-record", QStyle::SP_DriveCDIcon},
        {11, "applications-utilities", QStyle::SP_ComputerIcon},
        {14, "edit-paste", QStyle::SP_DialogApplyButton},
    };
    // An index missing from the table, such as 3 or 12, falls through to a null icon.
    for (const Picture &picture : pictures) {
        if (picture.index == index)
            return QIcon::fromTheme(QString::fromLatin1(picture.themeName),
                                    QApplication::style()->standardIcon(picture.fallback));
    }
    return {};
}
