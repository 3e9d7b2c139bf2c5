#pragma once

// Ending the program from outside (log-out, Ctrl+C, kill) as an orderly close.

class QWidget;

// Logging out, Ctrl+C in the terminal and kill (SIGHUP, SIGINT, SIGTERM) close the window as
// its close box does, so the shut-down steps run and the settings are written.
void CloseOnTerminationSignals(QWidget *window);
