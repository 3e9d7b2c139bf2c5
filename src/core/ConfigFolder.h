#pragma once

// Where the settings file and the folder-list file live, without Qt, so that the command-line
// tools find the same files as the program.

#include <string>

// $PELMORA_CONFIG_DIR when set; otherwise programFolder when it already holds the settings
// file baseName.ini (a portable copy); otherwise $XDG_CONFIG_HOME/pelmora
// (~/.config/pelmora). Not created here. File-system bytes.
std::string ConfigFolder(const std::string &programFolder, const std::string &baseName);

// The folder of the running executable (from /proc/self/exe); "" when it cannot be told.
std::string ProgramFolder();
