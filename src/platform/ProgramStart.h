#pragma once

// Starting another program with an argument vector of exact bytes: each argument arrives as
// it was given (a name that is not valid UTF-8 included), no shell is involved, so quotes,
// blanks, "$", ";" or a leading dash cannot split or change the command.

#include <string>
#include <vector>

// Starts program (a path, or a bare name looked up in PATH) detached from this process: it
// runs in a session of its own, outlives the program, and leaves no zombie behind (its
// parent is the init process or the nearest subreaper). The program gets the signal
// handling of a fresh process. Throws std::runtime_error naming the program and the system's
// reason when it cannot be started (also for an empty program).
void StartDetached(const std::string &program, const std::vector<std::string> &arguments);

// Whether program would start: a path, or a bare name found in PATH, naming an executable
// file. False for an empty program. Looks at the disk only; cheap enough for a dialog.
bool ProgramInstalled(const std::string &program);
