#pragma once

// Media facts and stills read in the parser process (see parser/ParserClient.h): the asking
// side, which the window's threads, the workers and the command line use, and the answering
// side, which the parser program runs. A file the parser cannot finish (it crashed on the file
// or took past the time limit) has no facts and says why in TMediaFacts::Failure.

#include "media/MediaFacts.h"
#include "media/Thumbnail.h"

#include <atomic>
#include <optional>
#include <string>
#include <string_view>

class TParseProgress;
class TParserClient;

// ProbeMediaFacts(path), in the parser process. Cancelled: no facts and no Failure.
TMediaFacts AskMediaFacts(TParserClient &parser, const std::string &path,
                          const std::atomic<bool> &cancel);
// VideoFrameAt(path, ...), in the parser process; nothing when it has no still, fails or is
// cancelled (failure, when given, then says why it failed; empty otherwise).
std::optional<TFrameImage> AskVideoFrame(TParserClient &parser, const std::string &path,
                                         double fraction, int maxWidth, int maxHeight,
                                         const std::atomic<bool> &cancel,
                                         std::string *failure = nullptr);

// The parser program's handlers of those requests.
std::string AnswerMediaFacts(std::string_view request, TParseProgress &);
std::string AnswerVideoFrame(std::string_view request, TParseProgress &);
