#pragma once

// Look prints read in the parser process (see parser/ParserClient.h): the asking side, which
// ReadLookPrints uses on each of its threads, and the answering side, which the parser program
// runs. A file the parser cannot finish (it crashed on the file, or took past the time limit)
// is Unreadable with the reason ("took too long"); the parser's next request starts a new one.

#include "look/LookReader.h"

#include <atomic>
#include <string>
#include <string_view>

class TParseProgress;
class TParserClient;

// ReadLookPrintAt(path, limits), in the parser process. Cancelled: None. Answered (when given)
// says whether the parser finished the file, so the print describes the file rather than a
// failure of the parser.
TLookPrint AskLookPrint(TParserClient &parser, const std::string &path, const TLookLimits &limits,
                        const std::atomic<bool> &cancel, bool *answered = nullptr);

// The parser program's handler of that request.
std::string AnswerLookPrint(std::string_view request, TParseProgress &);
