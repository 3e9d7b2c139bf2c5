#include "media/MediaFacts.h"

#include "core/ParallelFor.h"
#include "media/FFmpegFile.h"
#include "media/ParsedMedia.h"
#include "parser/ParserClient.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <sys/stat.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

std::string CodecName(const AVStream *stream)
{
    return stream ? ::avcodec_get_name(stream->codecpar->codec_id) : "";
}

// The first stream of the type; for video, cover art attached to an audio file is no picture.
const AVStream *FirstStream(const AVFormatContext &format, AVMediaType type)
{
    for (unsigned i = 0; i < format.nb_streams; ++i) {
        const AVStream *stream = format.streams[i];
        if (stream->codecpar->codec_type == type &&
            !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            return stream;
    }
    return nullptr;
}

double DurationSeconds(const AVFormatContext &format, const AVStream *video, const AVStream *audio)
{
    if (format.duration != AV_NOPTS_VALUE && format.duration > 0)
        return double(format.duration) / AV_TIME_BASE;
    for (const AVStream *stream : {video, audio}) {
        if (stream && stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
            return double(stream->duration) * av_q2d(stream->time_base);
    }
    return 0;
}

} // namespace

TMediaFacts ProbeMediaFacts(const std::string &path)
{
    const TFFmpegFile file(path);
    if (!file.Format())
        return {};
    const AVFormatContext &format = *file.Format();
    const AVStream *video = FirstStream(format, AVMEDIA_TYPE_VIDEO);
    const AVStream *audio = FirstStream(format, AVMEDIA_TYPE_AUDIO);
    if (!video && !audio)
        return {};
    TMediaFacts facts;
    facts.Media = true;
    facts.Seconds = DurationSeconds(format, video, audio);
    if (video) {
        facts.Width = video->codecpar->width;
        facts.Height = video->codecpar->height;
    }
    facts.VideoCodec = CodecName(video);
    facts.AudioCodec = CodecName(audio);
    facts.BitRate = std::max<std::int64_t>(format.bit_rate, 0);
    return facts;
}

bool HasMediaExtension(const std::string &name)
{
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size())
        return false;
    // The muxers' extension lists name the containers FFmpeg writes, which are those it reads.
    return ::av_guess_format(nullptr, name.c_str(), nullptr) != nullptr;
}

TMediaKind MediaKindOf(const TMediaFacts &facts, const std::string &name)
{
    if (!facts.Media)
        return TMediaKind::None;
    const AVOutputFormat *container = ::av_guess_format(nullptr, name.c_str(), nullptr);
    if (container) {
        static constexpr std::string_view pictures[] = {"image2", "gif",  "webp",
                                                        "avif",   "apng", "ico"};
        if (std::ranges::find(pictures, std::string_view(container->name)) != std::end(pictures))
            return TMediaKind::Picture;
    }
    return facts.VideoCodec.empty() ? TMediaKind::Audio : TMediaKind::Video;
}

std::string DurationText(double seconds)
{
    const auto whole = std::int64_t(std::max(0.0, seconds));
    char text[32];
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
    if (facts.Width <= 0 || facts.Height <= 0)
        return {};
    return std::to_string(facts.Width) + "x" + std::to_string(facts.Height);
}

std::string MediaFactsLine(const TMediaFacts &facts)
{
    if (!facts.Media)
        return {};
    std::vector<std::string> parts;
    if (facts.Seconds > 0)
        parts.push_back(DurationText(facts.Seconds));
    if (const std::string resolution = ResolutionText(facts); !resolution.empty())
        parts.push_back(resolution);
    std::string codecs = facts.VideoCodec;
    if (!facts.AudioCodec.empty())
        codecs += (codecs.empty() ? "" : "/") + facts.AudioCodec;
    if (!codecs.empty())
        parts.push_back(codecs);
    if (facts.BitRate > 0) {
        char rate[32];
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
    progress.FilesToRead = std::uint32_t(paths.size());
    std::vector<TFileKey> keys(paths.size());
    std::vector<bool> readable(paths.size(), false);
    for (size_t i = 0; i < paths.size(); ++i) {
        struct stat st;
        if (::stat(paths[i].c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            keys[i] = {paths[i], IdentityOf(st)};
            readable[i] = true;
        }
    }
    TFileFactCache *cache = options.Cache && options.Cache->IsOpen() ? options.Cache : nullptr;
    std::vector<std::optional<TMediaFacts>> cached(paths.size());
    if (cache)
        cached = cache->LookUpMediaFacts(keys);
    std::vector<size_t> toProbe;
    for (size_t i = 0; i < paths.size(); ++i) {
        if (cached[i] && readable[i])
            facts[i] = *cached[i];
        else if (readable[i])
            toProbe.push_back(i);
        if (!readable[i] || cached[i])
            ++progress.FilesDone;
    }

    std::vector<char> probed(toProbe.size(), 0); // bytes: each worker writes its own
    // A parser process for each worker, kept from file to file.
    const auto startParser = [](unsigned) { return TParserClient(); };
    ParallelFor(
        toProbe.size(), startParser,
        [&](size_t n, TParserClient &parser) {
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
        cache->StoreMediaFacts(learned);
    }
    return facts;
}
