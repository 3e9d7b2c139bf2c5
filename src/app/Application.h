#pragma once

// The program's entry: application set-up, the main window's life, the settings written last.
int RunPelmora(int argc, char **argv);
