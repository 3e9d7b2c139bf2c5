/*
 * Asks a parser process for media facts or a video still and decodes its answer. Each request is
 * written with TWireWriter and sent through TParserClient::Ask. The answer is read back field by
 * field with TWireReader, in the order the parser writes it. Anything but a clean answer yields
 * empty facts with the reason, or no still; an answer that reads short or out of range is reported
 * as nonsense.
 */
#include "media/ParsedMedia.h"

#include "parser/ParserClient.h"
#include "parser/Wire.h"

#include <cstring>

namespace {

// The largest still sent back: the box asked for bounds it, this bounds a damaged answer.
constexpr std::int64_t maxStillPixels = std::int64_t(4096) * 4096;

} // namespace

TMediaFacts AskMediaFacts(TParserClient &parser, const std::string &path,
                          const std::atomic<bool> &cancel)
{
    const TParseReply reply =
        parser.Ask(TParseKind::MediaFacts, TWireWriter().Put(path).Take(), cancel);
    TMediaFacts facts;
    if (reply.Result == TParseReply::Stopped)
        return facts;
    if (reply.Result != TParseReply::Answered) {
        facts.Failure = reply.Reason;
        return facts;
    }
    TWireReader read(reply.Data);
    // The order must match the parser's writer: Media, Seconds, Width, Height, the video and audio
    // codecs, then BitRate.
    facts.Media = read.Get<std::uint8_t>() != 0;
    facts.Seconds = read.Get<double>();
    facts.Width = read.Get<std::int32_t>();
    facts.Height = read.Get<std::int32_t>();
    facts.VideoCodec = read.GetString();
    facts.AudioCodec = read.GetString();
    facts.BitRate = read.Get<std::int64_t>();
    // Ok is checked once after every read, and a short reply then discards all fields read so far.
    if (!read.Ok())
        return TMediaFacts{.Failure = "the reader answered nonsense"};
    return facts;
}

std::optional<TFrameImage> AskVideoFrame(TParserClient &parser, const std::string &path,
                                         double fraction, int maxWidth, int maxHeight,
                                         const std::atomic<bool> &cancel, std::string *failure)
{
    const std::string request = TWireWriter()
                                    .Put(path)
                                    .Put(fraction)
                                    .Put(std::int32_t(maxWidth))
                                    .Put(std::int32_t(maxHeight))
                                    .Take();
    const TParseReply reply = parser.Ask(TParseKind::VideoFrame, request, cancel);
    if (failure)
        *failure = reply.Result == TParseReply::Stopped ? std::string() : reply.Reason;
    if (reply.Result != TParseReply::Answered)
        return std::nullopt;
    TWireReader read(reply.Data);
    if (read.Get<std::uint8_t>() == 0)
        return std::nullopt;
    TFrameImage image;
    image.Width = read.Get<std::int32_t>();
    image.Height = read.Get<std::int32_t>();
    const std::string pixels = read.GetString();
    // The 64-bit product cannot overflow for any two int32 sides, and with maxStillPixels it
    // bounds the copy: 480x360 needs 691,200 bytes.
    const std::int64_t count = std::int64_t(image.Width) * image.Height;
    if (!read.Ok() || image.Width <= 0 || image.Height <= 0 || count > maxStillPixels ||
        pixels.size() != size_t(count) * sizeof(std::uint32_t)) {
        if (failure)
            *failure = "the reader answered nonsense";
        return std::nullopt;
    }
    image.Pixels.resize(size_t(count));
    std::memcpy(image.Pixels.data(), pixels.data(), pixels.size());
    return image;
}
