#pragma once

// What `pelmora --help` and `pelmora --version` print. They are answered before any window
// exists, so they work without a display (and the build makes the manual page from them).

#include <QString>

enum class TCommandLineRequest { Window, Help, Version };

// --help or -h anywhere among the arguments asks for the help, else --version for the
// version; anything else starts the window.
TCommandLineRequest CommandLineRequest(int argc, char **argv);

// The help text, translated when a translation is installed.
QString CommandLineHelpText();
// "pelmora (Pelmora) 1.1.1.8", the form help2man and packagers read.
QString CommandLineVersionText();
