#include "DesktopIdentity.h"

#include <QDirIterator>
#include <QGuiApplication>

QString DesktopId()
{
    return QStringLiteral(PELMORA_APP_ID);
}

QIcon ProgramIcon()
{
    // Every size rendered at build time, so each use picks the nearest.
    QIcon icon;
    QDirIterator sizes(":/pelmora/icons", QDir::Files, QDirIterator::Subdirectories);
    while (sizes.hasNext())
        icon.addFile(sizes.next());
    return icon;
}

void UseDesktopIdentity()
{
    QGuiApplication::setDesktopFileName(DesktopId());
    QGuiApplication::setWindowIcon(ProgramIcon());
}
