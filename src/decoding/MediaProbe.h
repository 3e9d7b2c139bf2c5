#pragma once

// The media facts of a file read with FFmpeg's libavformat, from the container's header
// (never the whole file), and the parser program's answer to a request for them. Linked into
// the parser program only (and the tests of it); FFmpeg's own log is silenced.

#include "media/MediaFacts.h"

#include <string>
#include <string_view>

class TParseProgress;

// The facts in the file's container header. Reads at most about a megabyte and a second of
// streams. Safe to call from several threads at once. Parses the file in this process.
TMediaFacts ProbeMediaFacts(const std::string &path);

// The parser program's handler of AskMediaFacts' request (media/ParsedMedia.h).
std::string AnswerMediaFacts(std::string_view request, TParseProgress &);
