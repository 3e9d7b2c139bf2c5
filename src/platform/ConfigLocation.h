#pragma once

#include <string>

// Where the settings file and the folder-list file live, both named after the executable:
// $PELMORA_CONFIG_DIR when set; otherwise beside the executable when that folder is
// writable; otherwise $XDG_CONFIG_HOME/pelmora (~/.config/pelmora). The folder is created
// when missing. Paths are returned as file-system bytes.
std::string ConfigFilePath(const std::string &extension); // extension like ".ini"
