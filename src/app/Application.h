#pragma once

// The program's start and end around its main window: the application object, the
// translation, the folder named on the command line, the settings written last.

#include <QTranslator>
#include <memory>

class QLocale;
class TForm1;

// The program's entry: application set-up, the main window's life, the settings written last.
int RunPelmora(int argc, char **argv);

// The program's translation for locale, installed in the application (it uninstalls itself
// when freed); nullptr where the program has none, English being the texts' own language.
std::unique_ptr<QTranslator> InstallTranslation(const QLocale &locale);

// Makes the first folder named on the command line (what the desktop entry's %F passes) the
// folder tree's current folder, as if chosen there. argv without QApplication's own options.
void OpenCommandLineFolder(TForm1 &window, int argc, char **argv);
