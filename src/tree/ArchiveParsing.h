#pragma once

// The archive reader's extraction in the parser process (see parser/ParserClient.h): the
// window's process names the archive, the private folder and what was extracted there before;
// the parser program extracts with TArchiveFile::Extract and answers what it made. Progress
// comes as messages on the way: the bytes read, and each member written, for which the parser
// waits until the asking side has taken it.
//
// The time limit counts from the last message, so a large archive takes as long as it needs
// while a parser that stops making progress for the limit (a damaged archive libarchive loops
// on) is killed. A parser stopped, killed or crashed leaves no file of that extraction.

#include <string>
#include <string_view>

class TParseProgress;

// The parser program's handler of an extraction.
std::string AnswerExtract(std::string_view request, TParseProgress &progress);
