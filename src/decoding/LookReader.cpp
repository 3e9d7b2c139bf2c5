/*
 * Makes a look print of a media file: its displayed width and height, bit rate, duration and one
 * tile per sampled frame, or the reason it cannot be read. PrintOf opens a TLookDecoder on a
 * TFFmpegFile, taking the turn from EXIF bytes for a picture or from the display matrix for a
 * video. It asks TileAt for the first frame of a picture, or for one frame per lookVideoFractions
 * point of a video. ToTile shrinks each frame through a sample to a tile. AnswerLookPrint serves
 * the same through a wire request and answer.
 */
#include "decoding/LookReader.h"

#include "decoding/ExifOrientation.h"
#include "decoding/FFmpegFile.h"
#include "decoding/FFmpegHandles.h"
#include "look/LookHash.h"
#include "parser/Wire.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <string_view>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libswscale/swscale.h>
}

namespace {

// The first bytes of a picture hold its EXIF block.
constexpr size_t exifBytes = 128 * 1024;
// A JPEG is decoded at 1/2, 1/4 or 1/8 of its size while it stays this wide and high: enough
// for a 32x32 tile without the noise of too few pixels.
constexpr int smallestDecodedSide = 128;

// A print of kind Unreadable that carries only its reason; every other field keeps its default.
TLookPrint Unreadable(std::string reason)
{
    TLookPrint print;
    print.Kind = TLookPrint::Unreadable;
    print.Reason = std::move(reason);
    return print;
}

// Still pictures are GIF and the image demuxers whose names end in "_pipe"; every other format is
// read as video.
bool IsPictureFormat(const AVInputFormat &format)
{
    const std::string_view name = format.name;
    return name == "gif" || name.ends_with("_pipe");
}

// The turn a video's display matrix asks for, as an EXIF orientation.
TOrientation StreamOrientation(const AVStream &stream)
{
    const auto *matrix = reinterpret_cast<const std::int32_t *>(
        ::av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr));
    if (!matrix)
        return 1;
    const double anticlockwise = ::av_display_rotation_get(matrix);
    if (std::isnan(anticlockwise))
        return 1;
    // av_display_rotation_get gives degrees anticlockwise. Negated and rounded to quarter turns,
    // the count is kept in 0..3 for negative values too: -90 gives 1, so orientation 6, and 90
    // gives -1, so 3 quarters and orientation 8.
    const int quarters = ((int(std::lround(-anticlockwise / 90)) % 4) + 4) % 4;
    // EXIF numbers for a clockwise turn of 0, 90, 180 and 270 degrees; a display matrix never
    // yields a mirrored orientation here.
    static constexpr TOrientation byQuarters[] = {1, 6, 3, 8};
    return byQuarters[quarters];
}

TOrientation PictureOrientation(int fd)
{
    std::string head(exifBytes, '\0');
    const ssize_t got = ::pread(fd, head.data(), head.size(), 0);
    // Nothing read, or a read error, counts as upright; a short read passes only the bytes read.
    if (got <= 0)
        return 1;
    return ExifOrientation(reinterpret_cast<const std::uint8_t *>(head.data()), size_t(got));
}

// The frame scaled (averaging the pixels each cell covers) to the sample, then to the tile
// without its border.
bool ToTile(const AVFrame &frame, TLookTile &tile)
{
    // SWS_AREA averages the source pixels each cell covers. The output is planar YUV 4:4:4,
    // lookSampleSide square, written straight into the sample's three planes.
    const std::unique_ptr<SwsContext, TScalerFree> scaler(
        ::sws_getContext(frame.width, frame.height, AVPixelFormat(frame.format), lookSampleSide,
                         lookSampleSide, AV_PIX_FMT_YUV444P, SWS_AREA, nullptr, nullptr, nullptr));
    if (!scaler)
        return false;
    const auto sample = std::make_unique<TLookSample>();
    std::uint8_t *planes[4] = {sample->Y.data(), sample->U.data(), sample->V.data(), nullptr};
    const int strides[4] = {lookSampleSide, lookSampleSide, lookSampleSide, 0};
    // sws_scale returns the number of output lines written, and anything short of a full sample
    // fails.
    if (::sws_scale(scaler.get(), frame.data, frame.linesize, 0, frame.height, planes, strides) !=
        lookSampleSide)
        return false;
    tile = TrimmedTile(*sample);
    return true;
}

// One opened picture or video stream and its decoder.
class TLookDecoder
{
  public:
    // Ends in one of three states: Error() set, NoPicture() true, or a decoder ready for TileAt.
    // PrintOf checks NoPicture first, then Error.
    TLookDecoder(const TFFmpegFile &file, const TLookLimits &limits,
                 const std::atomic<bool> &cancel)
        : m_limits(limits), m_cancel(cancel), m_format(file.Format())
    {
        if (!m_format) {
            m_error = file.Failure();
            return;
        }
        AVFormatContext *format = m_format;
        m_picture = IsPictureFormat(*format->iformat);
        const AVCodec *decoder = nullptr;
        m_index = ::av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
        // A file with no video stream, such as plain sound, is no picture rather than unreadable.
        if (m_index == AVERROR_STREAM_NOT_FOUND) {
            m_noPicture = true;
            return;
        }
        if (m_index < 0 || !decoder) {
            m_error = "no decoder for its pictures";
            return;
        }
        m_stream = format->streams[m_index];
        // The cover-art test applies only outside picture formats, where a lone still is the
        // file's own picture.
        if (!m_picture && (m_stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            m_noPicture = true; // sound with its cover art
            return;
        }
        OpenDecoder(*decoder);
    }

    const std::string &Error() const { return m_error; }
    bool NoPicture() const { return m_noPicture; }
    bool IsPicture() const { return m_picture; }
    AVFormatContext &Format() const { return *m_format; }
    const AVStream &Stream() const { return *m_stream; }
    int DecodedWidth() const { return m_codec->width; }
    int DecodedHeight() const { return m_codec->height; }

    // The first frame at or after target (in the stream's time base; AV_NOPTS_VALUE: the
    // first frame of all), as a tile. False with Error() set otherwise.
    bool TileAt(std::int64_t target, TLookTile &tile)
    {
        if (target != AV_NOPTS_VALUE) {
            // From the key frame before the point; a file that cannot seek reads from its
            // start and still reaches the point.
            ::av_seek_frame(m_format, m_index, target, AVSEEK_FLAG_BACKWARD);
            ::avcodec_flush_buffers(m_codec.get());
        }
        // The decoded frame is moved into frame on each receipt, so frame always holds the latest
        // frame received.
        const std::unique_ptr<AVPacket, TPacketFree> packet(::av_packet_alloc());
        const std::unique_ptr<AVFrame, TFrameFree> decoded(::av_frame_alloc());
        const std::unique_ptr<AVFrame, TFrameFree> frame(::av_frame_alloc());
        if (!packet || !decoded || !frame)
            return Fail("out of memory");
        bool haveFrame = false;
        // Drains every frame the decoder has ready. It returns true at the first frame at or past
        // target, and at once when there is no target or the frame has no timestamp.
        auto takeFrames = [&] {
            while (::avcodec_receive_frame(m_codec.get(), decoded.get()) == 0) {
                ::av_frame_unref(frame.get());
                ::av_frame_move_ref(frame.get(), decoded.get());
                haveFrame = true;
                const std::int64_t pts = frame->best_effort_timestamp;
                if (target == AV_NOPTS_VALUE || pts == AV_NOPTS_VALUE || pts >= target)
                    return true;
            }
            return false;
        };
        bool reached = false;
        bool ended = false;
        // Every packet read counts toward MaxPackets, whatever its stream; packets of other
        // streams are only freed.
        for (int packets = 0; !reached && !m_cancel; ++packets) {
            // With MaxPackets 100, the check fails after 100 reads with no frame reaching the
            // target, naming 100 in the reason.
            if (packets >= m_limits.MaxPackets)
                return Fail("damaged: no picture within " + std::to_string(packets) + " packets");
            if (::av_read_frame(m_format, packet.get()) < 0) {
                ended = true;
                break;
            }
            if (packet->stream_index == m_index)
                ::avcodec_send_packet(m_codec.get(), packet.get());
            ::av_packet_unref(packet.get());
            reached = takeFrames();
        }
        // Checked before anything else, so a cancelled read fails even when a frame was reached.
        if (m_cancel)
            return Fail("cancelled");
        if (ended) {
            // The frames the decoder still holds; the last one stands for a point past it.
            ::avcodec_send_packet(m_codec.get(), nullptr);
            takeFrames();
        }
        // After the file ends, frame may lie before the target; it is still used.
        if (!haveFrame || frame->width <= 0 || frame->height <= 0)
            return Fail("damaged: no picture could be decoded");
        // The limit is checked again on the decoded frame, whose size can differ from the stream's
        // parameters.
        if (std::int64_t(frame->width) * frame->height > m_limits.MaxPixels)
            return Fail("too large");
        if (!ToTile(*frame, tile))
            return Fail("damaged: a picture of an unknown kind");
        return true;
    }

  private:
    void OpenDecoder(const AVCodec &decoder)
    {
        const AVCodecParameters &parameters = *m_stream->codecpar;
        m_codec.reset(::avcodec_alloc_context3(&decoder));
        if (!m_codec || ::avcodec_parameters_to_context(m_codec.get(), &parameters) < 0) {
            m_error = "out of memory";
            return;
        }
        // Files are read side by side already.
        m_codec->thread_count = 1;
        // Scaled while decoding: a 12-megapixel JPEG becomes 1/8 of its size in the DCT.
        int lowres = 0;
        // Raises lowres while the decoder allows it and the smaller side, halved once more, still
        // reaches 128. For a 4000x3000 JPEG with max_lowres 3: 1500, 750 and 375 all reach 128, so
        // lowres is 3 and the decode is 500x375.
        while (lowres < decoder.max_lowres &&
               std::min(parameters.width, parameters.height) >> (lowres + 1) >= smallestDecodedSide)
            ++lowres;
        m_codec->lowres = lowres;
        // The limit applies to the reduced size that is actually decoded.
        const std::int64_t pixels = (std::int64_t(parameters.width) >> lowres) *
                                    (std::int64_t(parameters.height) >> lowres);
        if (pixels > m_limits.MaxPixels) {
            m_error = "too large";
            return;
        }
        // The decoder checks the full size; scaled while decoding, it holds only the part.
        AVDictionary *options = nullptr;
        // The option takes at most INT_MAX: a larger value would fail the opening.
        const std::int64_t fullPixels = std::min<std::int64_t>(
            INT_MAX, std::min<std::int64_t>(m_limits.MaxPixels, INT_MAX) << (2 * lowres));
        ::av_dict_set_int(&options, "max_pixels", fullPixels, 0);
        const int opened = ::avcodec_open2(m_codec.get(), &decoder, &options);
        ::av_dict_free(&options);
        if (opened < 0)
            m_error = "no decoder for its pictures";
    }

    bool Fail(std::string reason)
    {
        m_error = std::move(reason);
        return false;
    }

    // The limits and the cancel flag are the caller's and must outlive the decoder.
    const TLookLimits &m_limits;
    const std::atomic<bool> &m_cancel;
    AVFormatContext *m_format; // the file's, open while it is
    std::unique_ptr<AVCodecContext, TCodecFree> m_codec;
    const AVStream *m_stream = nullptr;
    // The chosen stream's index; negative when none was found.
    int m_index = -1;
    bool m_picture = false;
    bool m_noPicture = false;
    std::string m_error;
};

// Takes the container's duration, in AV_TIME_BASE units, first; failing that, the stream's
// duration in its own time base. When neither is positive the result is 0, which PrintOf reports
// as damaged.
double DurationSeconds(const AVFormatContext &format, const AVStream &stream)
{
    if (format.duration != AV_NOPTS_VALUE && format.duration > 0)
        return double(format.duration) / AV_TIME_BASE;
    if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0)
        return double(stream.duration) * ::av_q2d(stream.time_base);
    return 0;
}

TLookPrint PrintOf(const TFFmpegFile &file, const TLookLimits &limits,
                   const std::atomic<bool> &cancel)
{
    TLookDecoder decoder(file, limits, cancel);
    // A file without pictures gives a default print rather than an Unreadable one.
    if (decoder.NoPicture())
        return {};
    if (!decoder.Error().empty())
        return Unreadable(decoder.Error());
    TLookPrint print;
    const AVStream &stream = decoder.Stream();
    const TOrientation orientation =
        decoder.IsPicture() ? PictureOrientation(file.Descriptor()) : StreamOrientation(stream);
    // EXIF values 5 to 8 turn the picture a quarter, so width and height swap: a 4000x3000 stream
    // with orientation 6 gives 3000x4000.
    const bool turned = orientation >= 5;
    print.Width = turned ? stream.codecpar->height : stream.codecpar->width;
    print.Height = turned ? stream.codecpar->width : stream.codecpar->height;
    print.BitRate = std::max<std::int64_t>(decoder.Format().bit_rate, 0);
    TLookTile tile;
    if (decoder.IsPicture()) {
        if (!decoder.TileAt(AV_NOPTS_VALUE, tile))
            return Unreadable(decoder.Error());
        print.Kind = TLookPrint::Picture;
        // The container's bit rate means nothing for a still, so a picture's is set to 0.
        print.BitRate = 0;
        print.Frames.push_back(LookFrameOf(Oriented(tile, orientation)));
        return print;
    }
    print.Kind = TLookPrint::Video;
    print.Seconds = DurationSeconds(decoder.Format(), stream);
    if (print.Seconds <= 0)
        return Unreadable("damaged: no duration");
    const AVFormatContext &format = decoder.Format();
    // Targets are counted from the container's start time, so a stream that does not start at 0 is
    // sampled within its own span.
    const std::int64_t start = format.start_time != AV_NOPTS_VALUE ? format.start_time : 0;
    for (const double fraction : lookVideoFractions) {
        // For 0.5 of 60 s, at is 30,000,000 microseconds. With a time base of 1/90000 and start 0,
        // the target becomes 2,700,000.
        const auto at = std::int64_t(print.Seconds * fraction * AV_TIME_BASE);
        const std::int64_t target = ::av_rescale_q(start + at, AV_TIME_BASE_Q, stream.time_base);
        // One decoder serves every point, each TileAt seeking afresh; a single failed frame makes
        // the whole print unreadable.
        if (!decoder.TileAt(target, tile))
            return Unreadable(decoder.Error());
        print.Frames.push_back(LookFrameOf(Oriented(tile, orientation)));
    }
    return print;
}

} // namespace

TLookPrint ReadLookPrint(int fd, const TLookLimits &limits, const std::atomic<bool> &cancel)
{
    // The TFFmpegFile is a temporary that lives until PrintOf returns; the decoder only points
    // into it.
    return PrintOf(TFFmpegFile(fd), limits, cancel);
}

TLookPrint ReadLookPrintAt(const std::string &path, const TLookLimits &limits,
                           const std::atomic<bool> &cancel)
{
    return PrintOf(TFFmpegFile(path), limits, cancel);
}

// The request holds a path string, MaxPixels as int64 and MaxPackets as int32, in that order. A
// request that does not read back whole gives an Unreadable print. No cancel can reach this read.
std::string AnswerLookPrint(std::string_view request, TParseProgress &)
{
    TWireReader read(request);
    const std::string path = read.GetString();
    TLookLimits limits;
    limits.MaxPixels = read.Get<std::int64_t>();
    limits.MaxPackets = read.Get<std::int32_t>();
    const std::atomic<bool> never{false};
    const TLookPrint print =
        read.Ok() ? ReadLookPrintAt(path, limits, never) : Unreadable("the request was damaged");
    TWireWriter answer;
    // The answer holds the kind byte, seconds, width, height, bit rate and frame count, then each
    // frame's hash and colour bytes, then the reason; the reader must take them in this order.
    answer.Put(std::uint8_t(print.Kind))
        .Put(print.Seconds)
        .Put(std::int32_t(print.Width))
        .Put(std::int32_t(print.Height))
        .Put(std::int64_t(print.BitRate))
        .Put(std::uint32_t(print.Frames.size()));
    for (const TLookFrame &frame : print.Frames) {
        answer.Put(frame.Hash);
        for (const std::uint8_t colour : frame.Colours)
            answer.Put(colour);
    }
    answer.Put(print.Reason);
    return answer.Take();
}
