/*
 * Works out media facts without linking FFmpeg. A sorted extension table tells by name alone
 * whether a file is media and whether its container is a still picture, and small helpers turn a
 * TMediaFacts into display text. ReadMediaFacts first stats each path to build its cache key,
 * takes what the fact cache holds, and probes the rest in parallel through parser processes. It
 * then stores only the probes that finished. FilesDone counts cached and unreadable files up front
 * and each probed file as its worker ends.
 */
#include "media/MediaFacts.h"

#include "core/ParallelFor.h"
#include "media/ParsedMedia.h"
#include "parser/ParserClient.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <sys/stat.h>

namespace {

// The extensions FFmpeg's muxers name (FFmpeg 5.1), which are the containers it also
// reads, in byte order, each with whether its container is a still picture's (image2, gif,
// webp, avif, apng, ico): known here without loading FFmpeg, so that listing and grouping
// never link it. The media tests compare the table with the FFmpeg the parser links.
struct TMediaExtension
{
    std::string_view Name;
    bool Picture;
};
// Must stay sorted by Name in byte order and all in lower case, because a lookup lower-cases the
// extension and binary-searches this table; the static_assert below checks the order when
// compiling.
constexpr TMediaExtension mediaExtensions[] = {
    {"264", false},    {"265", false},   {"302", false},   {"3g2", false},   {"3gp", false},
    {"a64", false},    {"aac", false},   {"ac3", false},   {"adts", false},  {"adx", false},
    {"afc", false},    {"aif", false},   {"aifc", false},  {"aiff", false},  {"al", false},
    {"amr", false},    {"amv", false},   {"apm", false},   {"apng", true},   {"aptx", false},
    {"aptxhd", false}, {"asf", false},   {"ass", false},   {"ast", false},   {"au", false},
    {"aud", false},    {"avi", false},   {"avif", true},   {"avs", false},   {"avs2", false},
    {"avs3", false},   {"bit", false},   {"bmp", true},    {"c2", false},    {"caf", false},
    {"cavs", false},   {"chk", false},   {"cpk", false},   {"cvg", false},   {"dfpwm", false},
    {"dnxhd", false},  {"dnxhr", false}, {"dpx", true},    {"drc", false},   {"dts", false},
    {"dv", false},     {"dvd", false},   {"eac3", false},  {"exr", true},    {"f4v", false},
    {"ffmeta", false}, {"fits", false},  {"flac", false},  {"flm", false},   {"flv", false},
    {"g722", false},   {"gif", true},    {"gsm", false},   {"gxf", false},   {"h261", false},
    {"h263", false},   {"h264", false},  {"h265", false},  {"hevc", false},  {"ico", true},
    {"im1", true},     {"im24", true},   {"im8", true},    {"ircam", false}, {"isma", false},
    {"ismv", false},   {"ivf", false},   {"j2c", true},    {"j2k", true},    {"jls", true},
    {"jp2", true},     {"jpeg", true},   {"jpg", true},    {"js", false},    {"jss", false},
    {"jxl", true},     {"latm", false},  {"lbc", false},   {"ljpg", true},   {"loas", false},
    {"lrc", false},    {"m1v", false},   {"m2a", false},   {"m2t", false},   {"m2ts", false},
    {"m2v", false},    {"m3u8", false},  {"m4a", false},   {"m4b", false},   {"m4v", false},
    {"mjpeg", false},  {"mjpg", false},  {"mka", false},   {"mkv", false},   {"mlp", false},
    {"mmf", false},    {"mov", false},   {"mp2", false},   {"mp3", false},   {"mp4", false},
    {"mpa", false},    {"mpd", false},   {"mpeg", false},  {"mpg", false},   {"msbc", false},
    {"mts", false},    {"mxf", false},   {"nut", false},   {"obu", false},   {"oga", false},
    {"ogg", false},    {"ogv", false},   {"oma", false},   {"opus", false},  {"pam", true},
    {"pbm", true},     {"pcm", false},   {"pcx", true},    {"pfm", true},    {"pgm", true},
    {"pgmyuv", true},  {"phm", true},    {"pix", true},    {"png", true},    {"ppm", true},
    {"psp", false},    {"qoi", true},    {"ra", false},    {"ras", true},    {"rco", false},
    {"rcv", false},    {"rgb", false},   {"rm", false},    {"roq", false},   {"rs", true},
    {"rso", false},    {"sb", false},    {"sbc", false},   {"scc", false},   {"sf", false},
    {"sgi", true},     {"sox", false},   {"spdif", false}, {"spx", false},   {"srt", false},
    {"ssa", false},    {"sub", false},   {"sun", true},    {"sunras", true}, {"sup", false},
    {"sw", false},     {"swf", false},   {"tco", false},   {"tga", true},    {"thd", false},
    {"tif", true},     {"tiff", true},   {"ts", false},    {"tta", false},   {"ttml", false},
    {"tun", false},    {"ub", false},    {"ul", false},    {"uw", false},    {"vag", false},
    {"vbn", true},     {"vc1", false},   {"vc2", false},   {"vob", false},   {"voc", false},
    {"vtt", false},    {"w64", false},   {"wav", false},   {"webm", false},  {"webp", true},
    {"wma", false},    {"wmv", false},   {"wtv", false},   {"wv", false},    {"xbm", true},
    {"xface", true},   {"xml", false},   {"xwd", true},    {"y", true},      {"y4m", false},
    {"yuv", false},
};
static_assert(std::ranges::is_sorted(mediaExtensions, {}, &TMediaExtension::Name));

// The entry of the name's extension (after its last dot, letter case ignored), if it has one.
const TMediaExtension *MediaExtensionOf(const std::string &name)
{
    // The last dot counts, so "a.tar.mp4" looks up "mp4"; a name whose last dot is its first
    // character, or that ends in a dot, has no extension.
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size())
        return nullptr;
    // Eight bytes exceed the longest entry (six letters), so a longer extension cannot match and
    // is turned away before any byte is copied into lower.
    char lower[8];
    const size_t length = name.size() - dot - 1;
    if (length > sizeof lower)
        return nullptr;
    for (size_t i = 0; i < length; ++i) {
        const char c = name[dot + 1 + i];
        // Only ASCII A-Z are folded; every other byte, UTF-8 included, is compared as it is.
        lower[i] = c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
    }
    const std::string_view extension(lower, length);
    // lower_bound finds the first entry not less than the extension, which matches only when
    // equal: "mp" lands on "mp2" and is turned away.
    const auto found =
        std::ranges::lower_bound(mediaExtensions, extension, {}, &TMediaExtension::Name);
    return found != std::end(mediaExtensions) && found->Name == extension ? found : nullptr;
}

} // namespace

bool HasMediaExtension(const std::string &name)
{
    return MediaExtensionOf(name) != nullptr;
}

TMediaKind MediaKindOf(const TMediaFacts &facts, const std::string &name)
{
    // A file the probe found not to be media is None whatever its name says.
    if (!facts.Media)
        return TMediaKind::None;
    // The name decides Picture ahead of the streams, so an animated GIF or APNG stays Picture even
    // when its facts name a video codec.
    if (const TMediaExtension *extension = MediaExtensionOf(name); extension && extension->Picture)
        return TMediaKind::Picture;
    // Media with neither codec counts as Audio.
    return facts.VideoCodec.empty() ? TMediaKind::Audio : TMediaKind::Video;
}

std::string DurationText(double seconds)
{
    // Negative seconds and NaN both become 0, and fractions are cut off: 59.9 gives "0:59", 3725
    // gives "1:02:05".
    const auto whole = std::int64_t(std::max(0.0, seconds));
    char text[32];
    // Minutes are not padded below an hour: 245 gives "4:05".
    if (whole >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", (long long)(whole / 3600),
                      (long long)(whole / 60 % 60), (long long)(whole % 60));
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", (long long)(whole / 60),
                      (long long)(whole % 60));
    return text;
}

std::string ResolutionText(const TMediaFacts &facts)
{
    // Both sides must be positive; a probe that found no picture leaves them at 0.
    if (facts.Width <= 0 || facts.Height <= 0)
        return {};
    return std::to_string(facts.Width) + "x" + std::to_string(facts.Height);
}

std::string MediaFactsLine(const TMediaFacts &facts)
{
    if (!facts.Media)
        return {};
    std::vector<std::string> parts;
    // Each part is added only when the file tells it, so media with no duration, size, codec or
    // rate gives an empty line.
    if (facts.Seconds > 0)
        parts.push_back(DurationText(facts.Seconds));
    if (const std::string resolution = ResolutionText(facts); !resolution.empty())
        parts.push_back(resolution);
    // Codecs join as "video/audio"; a single one stands alone, such as "aac" for a song.
    std::string codecs = facts.VideoCodec;
    if (!facts.AudioCodec.empty())
        codecs += (codecs.empty() ? "" : "/") + facts.AudioCodec;
    if (!codecs.empty())
        parts.push_back(codecs);
    if (facts.BitRate > 0) {
        char rate[32];
        // From 1,000,000 bits per second the rate shows in Mb/s with one decimal (4,200,000 gives
        // "4.2 Mb/s"); below that it shows whole kb/s rounded down (128,900 gives "128 kb/s").
        if (facts.BitRate >= 1'000'000)
            std::snprintf(rate, sizeof rate, "%.1f Mb/s", double(facts.BitRate) / 1e6);
        else
            std::snprintf(rate, sizeof rate, "%lld kb/s", (long long)(facts.BitRate / 1000));
        parts.push_back(rate);
    }
    std::string line;
    for (const std::string &part : parts)
        line += (line.empty() ? "" : " \u00b7 ") + part;
    return line;
}

std::vector<TMediaFacts> ReadMediaFacts(const std::vector<std::string> &paths,
                                        const TMediaReadOptions &options, TMediaProgress &progress,
                                        const std::atomic<bool> &cancel)
{
    std::vector<TMediaFacts> facts(paths.size());
    // FilesToRead counts every path, unreadable and cached ones included, because FilesDone counts
    // them as well.
    progress.FilesToRead = std::uint32_t(paths.size());
    std::vector<TFileKey> keys(paths.size());
    std::vector<bool> readable(paths.size(), false);
    for (size_t i = 0; i < paths.size(); ++i) {
        struct stat st;
        // Only regular files that stat can see are read; a missing path, a folder or a device
        // keeps default facts (Media false) with no Failure.
        if (::stat(paths[i].c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            // The lookup and the store at the end both use these keys, so a probe is stored under
            // the identity seen before it ran.
            keys[i] = {paths[i], IdentityOf(st)};
            readable[i] = true;
        }
    }
    // A cache that is given but not open counts as none: nothing is looked up or stored.
    TFileFactCache *cache = options.Cache && options.Cache->IsOpen() ? options.Cache : nullptr;
    std::vector<std::optional<TMediaFacts>> cached(paths.size());
    // Unreadable paths go in with default keys; readable is false for them, so their results are
    // ignored below.
    if (cache)
        cached = cache->LookUpMediaFacts(keys);
    std::vector<size_t> toProbe;
    for (size_t i = 0; i < paths.size(); ++i) {
        if (cached[i] && readable[i])
            facts[i] = *cached[i];
        else if (readable[i])
            toProbe.push_back(i);
        // Unreadable and cached files count as done at once; only the files in toProbe are counted
        // later, by the workers.
        if (!readable[i] || cached[i])
            ++progress.FilesDone;
    }

    // A vector<bool> packs flags into shared bytes, so two workers writing neighbouring flags
    // would touch the same byte; with char, each n owns its byte.
    std::vector<char> probed(toProbe.size(), 0); // bytes: each worker writes its own
    // A parser process for each worker, kept from file to file.
    const auto startParser = [](unsigned) { return TParserClient(); };
    ParallelFor(
        toProbe.size(), startParser,
        [&](size_t n, TParserClient &parser) {
            // Each n writes only its own slots of facts and probed, so the workers share no
            // element.
            facts[toProbe[n]] = AskMediaFacts(parser, paths[toProbe[n]], cancel);
            // A file the reader could not finish is read again next time.
            probed[n] = facts[toProbe[n]].Failure.empty() && !cancel;
            ++progress.FilesDone;
        },
        TCancel(cancel));
    if (cache) {
        std::vector<std::pair<TFileKey, TMediaFacts>> learned;
        for (size_t n = 0; n < toProbe.size(); ++n) {
            if (probed[n])
                learned.emplace_back(keys[toProbe[n]], facts[toProbe[n]]);
        }
        // Only probes that finished cleanly go in, and the store is called even when that list is
        // empty.
        cache->StoreMediaFacts(learned);
    }
    return facts;
}
