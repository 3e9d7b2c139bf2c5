#pragma once

// pelmora-twins: the twin groups of folders, for scripts and servers. Scans like a
// folder-list entry and prints the groups of one same-file rule.

#include <cstdio>
#include <string>
#include <vector>

// Exit codes.
constexpr int twinsOk = 0;
constexpr int twinsBadUsage = 1;
// Something could not be read (a folder, a file, the folder list) or the output not written.
constexpr int twinsUnreadable = 2;

// The --help text.
std::string TwinsUsage();

// Runs the command with its arguments (without the program name), printing the groups to out
// and messages and progress to err. Returns the exit code.
int RunTwinsCommand(const std::vector<std::string> &args, std::FILE *out, std::FILE *err);
