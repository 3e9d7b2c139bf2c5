#pragma once

// What media files say about themselves: duration, picture size, codecs and bit rate, read
// from the container's header by the parser process (decoding/MediaProbe.h) and kept in the
// fact cache under the same key as the content hashes; and what is known of a media file by
// its name alone. A file that is not media or is damaged has no facts (Media false), never an
// error. Nothing here loads FFmpeg: the window and the command line never link it.

#include "cache/FileFactCache.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// Whether the name ends in an extension FFmpeg knows for a media container or stream
// (".mp4", ".mkv", ".mp3", ".png", ...; letter case ignored). Only such files are worth
// probing in a large list.
bool HasMediaExtension(const std::string &name);

// What a media file holds, as far as comparing lengths goes.
enum class TMediaKind { None, Audio, Video, Picture };
// Audio without a picture stream; Video with one; Picture for a still picture format (its
// name's container is a picture's: PNG, JPEG, GIF, WebP and the like), whose "duration" is
// one frame's or an animation's and says nothing about a recording; None for a file that is
// not media.
TMediaKind MediaKindOf(const TMediaFacts &facts, const std::string &name);

// "1:23:45" from an hour on, "4:05" below; seconds rounded down.
std::string DurationText(double seconds);
// "1920x1080"; empty without a picture size.
std::string ResolutionText(const TMediaFacts &facts);
// "1:23:45 · 1920x1080 · h264/aac · 4.2 Mb/s", leaving out what the file does not tell;
// empty for a file that is not media.
std::string MediaFactsLine(const TMediaFacts &facts);

// Counters a caller may poll from another thread while ReadMediaFacts runs.
struct TMediaProgress
{
    std::atomic<std::uint32_t> FilesDone{0};
    std::atomic<std::uint32_t> FilesToRead{0};
};

struct TMediaReadOptions
{
    // Facts are taken from and kept in it when given and open.
    TFileFactCache *Cache = nullptr;
};

// The facts of every path, in the paths' order: from the cache where it holds them for the
// file as it is now, probed in parallel otherwise, each worker asking a parser process of its
// own (and then kept). A path that cannot be read has no facts; one the parser could not finish
// says why in Failure. Cancel (looked at every few milliseconds) leaves the files not yet read
// without facts; those read are kept all the same.
std::vector<TMediaFacts> ReadMediaFacts(const std::vector<std::string> &paths,
                                        const TMediaReadOptions &options, TMediaProgress &progress,
                                        const std::atomic<bool> &cancel);
