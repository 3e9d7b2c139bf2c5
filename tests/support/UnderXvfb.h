#pragma once

// Real window-system input for the keyboard and mouse paths that matter: the current test
// runs once more in a child process on a virtual X11 display.

#include <QStringList>
#include <vector>

class QProcess;

// Whether a program is found on PATH.
bool ProgramFound(const char *program);

// Runs the current test again in a child process under xvfb-run on the xcb platform, and
// passes on its result. Skips, saying why, when xvfb-run or one of tools is missing or the
// display cannot start. Call it only when not on xcb already (a test checks the platform
// first); under xvfb-run it fails, as the child should not have come here.
void RunUnderXvfb(const std::vector<const char *> &tools);

// Presses keys ("ctrl+F5") through the X server, as a user would, with xdotool; a failure of
// xdotool fails the test. For tests that run under RunUnderXvfb.
void PressKeysWithXdotool(const char *keys);

// Starts xdotool with a chain of its commands (a drag, with "sleep" between its steps) and
// returns at once, so the test's event loop runs while the input comes; wait for the process
// to end with QTest::qWaitFor. For tests that run under RunUnderXvfb.
void StartXdotool(QProcess &xdotool, const QStringList &commands);
