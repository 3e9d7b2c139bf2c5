#pragma once

// Where the program's own files live.

#include <string>

// Where the settings file and the folder-list file live, both named after the executable
// (pelmora.ini, pelmora.lst): $PELMORA_CONFIG_DIR when set; beside the executable only when
// its settings file is already there (a portable copy); otherwise $XDG_CONFIG_HOME/pelmora
// (~/.config/pelmora). An installed program thus never writes into its own folder. The
// folder is created when missing. Paths are file-system bytes.
std::string ConfigFilePath(const std::string &extension); // extension like ".ini"

// The same for the executable at that path; ConfigFilePath asks it for the running one.
std::string ConfigFilePathFor(const std::string &executable, const std::string &extension);
