#pragma once

// Runs a program to its end with an argument vector of exact bytes (no shell), its standard
// output and error caught, for tests of command-line tools.

#include <string>
#include <utility>
#include <vector>

struct ProgramRun
{
    int ExitCode = -1; // -1 when it did not end normally
    std::string Out;
    std::string Err;
};

// argv[0] is the program's path; env holds variables set (NAME, value) for it alone.
ProgramRun RunProgram(const std::vector<std::string> &argv,
                      const std::vector<std::pair<std::string, std::string>> &env = {});
