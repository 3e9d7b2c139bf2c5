#pragma once

// The program's identity towards the desktop: its id and its icon.

#include <QIcon>
#include <QString>

// How the desktop knows the program: the reverse-DNS id its desktop entry, icon and
// metainfo are named after, and its icon, built into the executable so that a copy run from
// its build folder shows it as well.
QString DesktopId();
QIcon ProgramIcon();

// Gives the running application both: windows show the icon, and the desktop matches them
// to the installed desktop entry.
void UseDesktopIdentity();
