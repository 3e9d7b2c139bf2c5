#pragma once

class QWidget;

// Logging out, Ctrl+C in the terminal and kill (SIGHUP, SIGINT, SIGTERM) close the window as
// its close box does, so the shut-down steps run and the settings are written.
void CloseOnTerminationSignals(QWidget *window);
