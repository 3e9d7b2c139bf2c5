// Media facts of many files and the time to a first video still, as the window's background
// work does them. Usage: bench_MediaFacts CACHE_FILE CLIP PATH...
// Prints, for the paths: the facts with an empty cache of ours (cold; the disk cache is the
// caller's to warm), then again with the cache filled (warm); then the time to the still of
// CLIP at a tenth of its duration, fitted to 480x360, with its facts.

#include "media/MediaFacts.h"
#include "media/ParsedMedia.h"
#include "parser/ParserClient.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_MediaFacts CACHE_FILE CLIP PATH...\n");
        return 1;
    }
    ::setenv("PELMORA_PARSER", PARSER_PROGRAM, 0);
    const std::string cacheFile = argv[1];
    const std::string clip = argv[2];
    const std::vector<std::string> paths(argv + 3, argv + argc);
    const std::atomic<bool> cancel{false};
    ::unlink(cacheFile.c_str());
    for (const char *run : {"cold", "warm"}) {
        TFileFactCache cache(cacheFile);
        TMediaProgress progress;
        const auto start = std::chrono::steady_clock::now();
        const auto facts = ReadMediaFacts(paths, {&cache}, progress, cancel);
        const double seconds = SecondsSince(start);
        size_t media = 0;
        for (const TMediaFacts &fact : facts)
            media += fact.Media ? 1 : 0;
        std::printf("facts %s: %zu files (%zu media) in %.3f s\n", run, paths.size(), media,
                    seconds);
    }
    const auto start = std::chrono::steady_clock::now();
    TMediaProgress progress;
    const TMediaFacts facts = ReadMediaFacts({clip}, {nullptr}, progress, cancel).front();
    TParserClient parser;
    const auto still = AskVideoFrame(parser, clip, 0.1, 480, 360, cancel);
    const double seconds = SecondsSince(start);
    std::printf("first still: %dx%d of %s (%s) in %.3f s\n", still ? still->Width : 0,
                still ? still->Height : 0, clip.c_str(), MediaFactsLine(facts).c_str(), seconds);
    return still ? 0 : 2;
}
