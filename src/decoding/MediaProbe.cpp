/*
 * Reads a file's media facts from its container header: it opens the file through TFFmpegFile and
 * picks the first audio stream and the first video stream that is not cover art. It then fills
 * TMediaFacts from the container and those streams. A file that fails to open, or has neither kind
 * of stream, gives default facts. AnswerMediaFacts takes a path from a wire request, probes it and
 * writes the facts back in a fixed field order.
 */
#include "decoding/MediaProbe.h"

#include "decoding/FFmpegFile.h"
#include "parser/Wire.h"

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

std::string CodecName(const AVStream *stream)
{
    // A null stream, meaning the file has no stream of that kind, gives an empty name, so the
    // answer carries "" for that codec.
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
    // The container's duration is in AV_TIME_BASE units and is preferred. Otherwise the video's
    // duration, then the audio's, is used in its own time base: 90000 ticks at 1/90000 gives 1.0
    // s. The result is 0 when none is known.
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
    // An unknown or negative bit rate is sent as 0.
    facts.BitRate = std::max<std::int64_t>(format.bit_rate, 0);
    return facts;
}

std::string AnswerMediaFacts(std::string_view request, TParseProgress &)
{
    TWireReader read(request);
    const std::string path = read.GetString();
    // A malformed request still gets an answer of default facts, so the answer's layout is the
    // same either way.
    const TMediaFacts facts = read.Ok() ? ProbeMediaFacts(path) : TMediaFacts();
    // The order of these Put calls is the answer's layout; whatever reads the answer must take the
    // fields in this same order.
    return TWireWriter()
        .Put(std::uint8_t(facts.Media))
        .Put(facts.Seconds)
        .Put(std::int32_t(facts.Width))
        .Put(std::int32_t(facts.Height))
        .Put(facts.VideoCodec)
        .Put(facts.AudioCodec)
        .Put(facts.BitRate)
        .Take();
}
