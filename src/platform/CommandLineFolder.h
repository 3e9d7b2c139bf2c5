#pragma once

// The folder the program is started on, taken from its command line.

#include <string>

// The folder named first on the command line (what a desktop entry's %F passes), as the
// absolute path ending with "/" that the folder tree looks up; "" when there is no argument
// or the first one is not a folder. Arguments are exact bytes; a relative path counts from
// the current folder. Call it after QApplication has taken its own options out of argv.
std::string CommandLineFolder(int argc, char **argv);
