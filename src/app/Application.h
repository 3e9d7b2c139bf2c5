#pragma once

class TForm1;

// The program's entry: application set-up, the main window's life, the settings written last.
int RunPelmora(int argc, char **argv);

// Makes the first folder named on the command line (what the desktop entry's %F passes) the
// folder tree's current folder, as if chosen there. argv without QApplication's own options.
void OpenCommandLineFolder(TForm1 &window, int argc, char **argv);
