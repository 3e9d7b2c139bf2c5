/*
 * Makes a still image from a video or picture. VideoFrameAt opens the file, picks the best video
 * stream and opens a single-threaded decoder with TFFmpegFile's options. It seeks to the key frame
 * before the target time and decodes until it gets a frame at or past that time. The frame is
 * scaled with libswscale into a box whose sides are swapped for quarter turns, then rearranged by
 * Turned according to the display matrix. AnswerVideoFrame takes a path, a fraction and a box from
 * a wire request and returns a flag, followed by the width, height and raw pixels when a frame was
 * made.
 */
#include "decoding/Thumbnail.h"

#include "decoding/FFmpegFile.h"
#include "decoding/FFmpegHandles.h"
#include "parser/Wire.h"

#include <algorithm>
#include <cmath>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libswscale/swscale.h>
}

namespace {

// A damaged stream may never give a frame: give up after this many packets.
constexpr int maxPackets = 2000;

// How a decoded frame is turned to be seen as meant: rows and columns swapped first, then
// mirrored across either axis of the result.
struct TTurn
{
    bool Swap = false, FlipX = false, FlipY = false;
};

// The turn a display matrix asks for (a camera's EXIF orientation, which the JPEG decoder
// gives the frame, or a phone video's rotation): quarter turns and mirrors only, the way
// FFmpeg's own command line turns a picture.
TTurn TurnOf(const std::int32_t *matrix)
{
    if (!matrix)
        return {};
    // av_display_rotation_get gives counterclockwise degrees; negating and rounding the value
    // gives whole clockwise degrees.
    double theta = -std::round(::av_display_rotation_get(matrix));
    // This brings the angle into 0..359: -90 gives -90 - 360 * floor(-0.2475) = -90 + 360 = 270.
    theta -= 360 * std::floor(theta / 360 + 0.9 / 360);
    if (std::fabs(theta - 90) < 1)
        return matrix[3] > 0 ? TTurn{true, false, false} : TTurn{true, true, false};
    if (std::fabs(theta - 180) < 1)
        return {false, matrix[0] < 0, matrix[4] < 0};
    if (std::fabs(theta - 270) < 1)
        return matrix[3] < 0 ? TTurn{true, true, true} : TTurn{true, false, true};
    // Any angle not near a quarter or half turn is treated as no rotation; only a negative
    // matrix[4] adds a vertical flip.
    return {false, false, matrix[4] < 0};
}

const std::int32_t *DisplayMatrix(const AVFrame &frame, const AVStream &stream)
{
    // The frame's own side data is tried first, then the stream's. Data shorter than nine 32-bit
    // values is ignored and gives no turn.
    if (const AVFrameSideData *side = ::av_frame_get_side_data(&frame, AV_FRAME_DATA_DISPLAYMATRIX);
        side && side->size >= 9 * sizeof(std::int32_t))
        return reinterpret_cast<const std::int32_t *>(side->data);
    size_t size = 0;
    const std::uint8_t *data = ::av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    return data && size >= 9 * sizeof(std::int32_t) ? reinterpret_cast<const std::int32_t *>(data)
                                                    : nullptr;
}

// Each source pixel (x, y) moves to (y, x) when sides swap, then is mirrored. In a 4x2 image with
// Swap and FlipX, the pixel at (3, 0) goes to (0, 3), then outX = 2 - 1 - 0 = 1. The pixel count
// is unchanged, so out has as many pixels as image.
TFrameImage Turned(const TFrameImage &image, TTurn turn)
{
    if (!turn.Swap && !turn.FlipX && !turn.FlipY)
        return image;
    TFrameImage out;
    out.Width = turn.Swap ? image.Height : image.Width;
    out.Height = turn.Swap ? image.Width : image.Height;
    out.Pixels.resize(image.Pixels.size());
    for (int y = 0; y < image.Height; ++y) {
        for (int x = 0; x < image.Width; ++x) {
            int outX = turn.Swap ? y : x, outY = turn.Swap ? x : y;
            if (turn.FlipX)
                outX = out.Width - 1 - outX;
            if (turn.FlipY)
                outY = out.Height - 1 - outY;
            out.Pixels[size_t(outY) * size_t(out.Width) + size_t(outX)] =
                image.Pixels[size_t(y) * size_t(image.Width) + size_t(x)];
        }
    }
    return out;
}

TFrameImage Scaled(const AVFrame &frame, int maxWidth, int maxHeight)
{
    // The scale is capped at 1, so a frame is never enlarged. A 1920x1080 frame in a 160x120 box
    // takes min(1, 0.0833, 0.111) = 0.0833, giving 160x90. Truncation can make a side 0, and
    // max(1, ...) keeps it at least one pixel.
    const double scale =
        std::min({1.0, double(maxWidth) / frame.width, double(maxHeight) / frame.height});
    TFrameImage image;
    image.Width = std::max(1, int(frame.width * scale));
    image.Height = std::max(1, int(frame.height * scale));
    image.Pixels.resize(size_t(image.Width) * size_t(image.Height));
    const std::unique_ptr<SwsContext, TScalerFree> scaler(
        ::sws_getContext(frame.width, frame.height, AVPixelFormat(frame.format), image.Width,
                         image.Height, AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!scaler)
        return {};
    std::uint8_t *planes[4] = {reinterpret_cast<std::uint8_t *>(image.Pixels.data())};
    // RGB32 writes one packed plane of 4 bytes per pixel, so the row stride is Width * 4.
    const int strides[4] = {image.Width * 4};
    ::sws_scale(scaler.get(), frame.data, frame.linesize, 0, frame.height, planes, strides);
    return image;
}

} // namespace

std::optional<TFrameImage> VideoFrameAt(const std::string &path, double fraction, int maxWidth,
                                        int maxHeight, const std::atomic<bool> &cancel)
{
    const TFFmpegFile file(path);
    AVFormatContext *format = file.Format();
    if (!format || cancel)
        return std::nullopt;
    const AVCodec *decoder = nullptr;
    const int index = ::av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (index < 0 || !decoder)
        return std::nullopt;
    const AVStream *stream = format->streams[index];
    // Cover art attached to an audio file is not treated as a video.
    if (stream->disposition & AV_DISPOSITION_ATTACHED_PIC)
        return std::nullopt;
    const std::unique_ptr<AVCodecContext, TCodecFree> codec(::avcodec_alloc_context3(decoder));
    if (!codec)
        return std::nullopt;
    // One thread: the previews of several files run side by side already.
    codec->thread_count = 1;
    // avcodec_open2 leaves the unused entries in the dictionary, so it is freed whether opening
    // worked or not.
    AVDictionary *limits = TFFmpegFile::DecoderOptions();
    const bool opened = ::avcodec_parameters_to_context(codec.get(), stream->codecpar) >= 0 &&
                        ::avcodec_open2(codec.get(), decoder, &limits) >= 0;
    ::av_dict_free(&limits);
    if (!opened)
        return std::nullopt;

    // AV_NOPTS_VALUE stays as the target when the duration is unknown; takeFrames then takes the
    // very first frame.
    std::int64_t target = AV_NOPTS_VALUE;
    if (format->duration != AV_NOPTS_VALUE && format->duration > 0) {
        // Fraction is clamped to 0..1. For a 10 s file (10,000,000 µs) and 0.3, 3,000,000 is added
        // to the start time, then rescaled: 270,000 ticks in a 1/90000 time base.
        const auto at = std::int64_t(double(format->duration) * std::clamp(fraction, 0.0, 1.0));
        const std::int64_t start = format->start_time != AV_NOPTS_VALUE ? format->start_time : 0;
        target = ::av_rescale_q(start + at, AV_TIME_BASE_Q, stream->time_base);
        // From the key frame before the point; a file that cannot seek is read from its start.
        ::av_seek_frame(format, index, target, AVSEEK_FLAG_BACKWARD);
    }

    const std::unique_ptr<AVPacket, TPacketFree> packet(::av_packet_alloc());
    // The newest frame decoded is kept apart: a receive that finds none clears its frame.
    const std::unique_ptr<AVFrame, TFrameFree> decoded(::av_frame_alloc());
    const std::unique_ptr<AVFrame, TFrameFree> frame(::av_frame_alloc());
    bool haveFrame = false;
    // Drains every frame the decoder has ready. It returns true at the first frame at or past the
    // target, or whose timestamp is unknown. Earlier frames still replace frame, so the newest one
    // is left if the target is never reached.
    auto takeFrames = [&] {
        while (::avcodec_receive_frame(codec.get(), decoded.get()) == 0) {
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
    // Packets of other streams count toward maxPackets too, so a file whose video never decodes
    // still ends.
    for (int packets = 0; !reached && packets < maxPackets && !cancel; ++packets) {
        if (::av_read_frame(format, packet.get()) < 0)
            break;
        // A packet the decoder refuses is dropped, and reading goes on.
        if (packet->stream_index == index && ::avcodec_send_packet(codec.get(), packet.get()) >= 0)
            reached = takeFrames();
        ::av_packet_unref(packet.get());
    }
    if (!reached && !cancel) {
        // The end of the file: the frames the decoder still holds.
        ::avcodec_send_packet(codec.get(), nullptr);
        reached = takeFrames();
    }
    // When the target was never reached, the last frame decoded is used.
    if (cancel || !haveFrame || frame->width <= 0 || frame->height <= 0)
        return std::nullopt;
    // Fitted as it will be seen: a quarter turn swaps the box's sides.
    const TTurn turn = TurnOf(DisplayMatrix(*frame, *stream));
    // For a quarter turn, the frame is scaled into the box with its sides swapped, e.g. 120x160
    // for a 160x120 box, so that after Turned it fits the requested box.
    TFrameImage image =
        turn.Swap ? Scaled(*frame, maxHeight, maxWidth) : Scaled(*frame, maxWidth, maxHeight);
    if (image.Pixels.empty())
        return std::nullopt;
    return Turned(image, turn);
}

std::string AnswerVideoFrame(std::string_view request, TParseProgress &)
{
    TWireReader read(request);
    const std::string path = read.GetString();
    const auto fraction = read.Get<double>();
    const auto maxWidth = read.Get<std::int32_t>();
    const auto maxHeight = read.Get<std::int32_t>();
    // A request has no means to cancel, so the call runs with a flag that stays false.
    const std::atomic<bool> never{false};
    std::optional<TFrameImage> image;
    // A malformed request or a box with a non-positive side is answered without decoding, with the
    // flag 0.
    if (read.Ok() && maxWidth > 0 && maxHeight > 0)
        image = VideoFrameAt(path, fraction, maxWidth, maxHeight, never);
    TWireWriter answer;
    answer.Put(std::uint8_t(image.has_value()));
    // The pixels are sent as Width * Height 32-bit words in memory order, after the width and
    // height.
    if (image)
        answer.Put(std::int32_t(image->Width))
            .Put(std::int32_t(image->Height))
            .Put(std::string_view(reinterpret_cast<const char *>(image->Pixels.data()),
                                  image->Pixels.size() * sizeof(std::uint32_t)));
    return answer.Take();
}
