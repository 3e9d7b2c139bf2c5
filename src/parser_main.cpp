// pelmora-parser: parses the user's files for Pelmora in a process of its own (see
// parser/ParserClient.h). Started by Pelmora, never by hand.

#include "decoding/LookReader.h"
#include "decoding/MediaProbe.h"
#include "decoding/Thumbnail.h"
#include "parser/ParserService.h"
#include "tree/ArchiveParsing.h"

int main(int argc, char **argv)
{
    return ServeParseRequests({{TParseKind::MediaFacts, &AnswerMediaFacts},
                               {TParseKind::VideoFrame, &AnswerVideoFrame},
                               {TParseKind::Extract, &AnswerExtract},
                               {TParseKind::LookPrint, &AnswerLookPrint}},
                              argc, argv);
}
