/*
 * Asks the parser process for one file's look print and decodes its binary answer into a
 * TLookPrint; an answer that does not decode fully and within bounds is Unreadable.
 */
#include "look/LookParsing.h"

#include "parser/ParserClient.h"
#include "parser/Wire.h"

namespace {

// More frames than a video samples means a damaged answer.
constexpr std::uint32_t maxFrames = std::size(lookVideoFractions);

TLookPrint Unreadable(std::string reason)
{
    TLookPrint print;
    print.Kind = TLookPrint::Unreadable;
    print.Reason = std::move(reason);
    return print;
}

} // namespace

TLookPrint AskLookPrint(TParserClient &parser, const std::string &path, const TLookLimits &limits,
                        const std::atomic<bool> &cancel, bool *answered)
{
    // Cleared first, so every early return leaves it false; it turns true only after the whole
    // answer has decoded.
    if (answered)
        *answered = false;
    // Fields go as path, pixel limit in 64 bits, packet limit in 32 bits; the answering side must
    // read them in this order.
    const std::string request = TWireWriter()
                                    .Put(path)
                                    .Put(std::int64_t(limits.MaxPixels))
                                    .Put(std::int32_t(limits.MaxPackets))
                                    .Take();
    const TParseReply reply = parser.Ask(TParseKind::LookPrint, request, cancel);
    // A stop gives a default print, while any other failure keeps the parser's reason.
    if (reply.Result == TParseReply::Stopped)
        return {};
    if (reply.Result != TParseReply::Answered)
        return Unreadable(reply.Reason);
    TWireReader read(reply.Data);
    TLookPrint print;
    const auto kind = read.Get<std::uint8_t>();
    print.Seconds = read.Get<double>();
    print.Width = read.Get<std::int32_t>();
    print.Height = read.Get<std::int32_t>();
    print.BitRate = read.Get<std::int64_t>();
    const auto frames = read.Get<std::uint32_t>();
    // The frame count is capped at the five sampled moments before resize, and a kind byte above
    // Unreadable's value is refused before the cast.
    if (!read.Ok() || kind > TLookPrint::Unreadable || frames > maxFrames)
        return Unreadable("the reader answered nonsense");
    print.Kind = TLookPrint::TKind(kind);
    print.Frames.resize(frames);
    for (TLookFrame &frame : print.Frames) {
        frame.Hash = read.Get<std::uint64_t>();
        for (std::uint8_t &colour : frame.Colours)
            colour = read.Get<std::uint8_t>();
    }
    print.Reason = read.GetString();
    if (!read.Ok())
        return Unreadable("the reader answered nonsense");
    if (answered)
        *answered = true;
    return print;
}
