#pragma once

// The answering side, run by the parser program: reads requests from its standard input and
// writes each answer to its standard output, one at a time, until the input ends. Before it
// answers anything it limits itself: its address space (so a file that declares a huge picture
// cannot take the machine's memory), its processor time per request, no new privileges, and
// its death with the process that started it.

#include "parser/ParseKind.h"

#include <map>
#include <string>
#include <string_view>

// A handler's progress messages to the client. Send returns once the client has taken the
// message (the process ends should the client be gone).
class TParseProgress
{
  public:
    virtual ~TParseProgress() = default;
    virtual void Send(const std::string &message) = 0;
};

// Takes a request's bytes and gives the answer's.
using TParseHandler = std::string (*)(std::string_view request, TParseProgress &progress);

// Serves until the input ends; the exit status of the program.
int ServeParseRequests(const std::map<TParseKind, TParseHandler> &handlers, int argc, char **argv);
