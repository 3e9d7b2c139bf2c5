/*
 * Decodes one still from a media file's best video stream and scales it into a box. VideoFrameAt
 * opens the file through TFFmpegFile and sets up a single-threaded decoder. It seeks back to the
 * key frame before the wanted time, then feeds packets until a frame at or past that time comes
 * out. The newest frame decoded is kept, so a file that ends early still yields its last one.
 * Scaled turns that frame into RGB32 with libswscale, and each FFmpeg object sits in a unique_ptr
 * whose deleter frees it on every return.
 */
#include "media/Thumbnail.h"

#include "media/FFmpegFile.h"

#include <algorithm>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace {

// A damaged stream may never give a frame: give up after this many packets.
constexpr int maxPackets = 2000;

// The FFmpeg free functions take the pointer's address and null it, so each deleter hands them its
// own copy.
struct TCodecFree
{
    void operator()(AVCodecContext *codec) const { ::avcodec_free_context(&codec); }
};
struct TFrameFree
{
    void operator()(AVFrame *frame) const { ::av_frame_free(&frame); }
};
struct TPacketFree
{
    void operator()(AVPacket *packet) const { ::av_packet_free(&packet); }
};
struct TScalerFree
{
    void operator()(SwsContext *scaler) const { ::sws_freeContext(scaler); }
};

TFrameImage Scaled(const AVFrame &frame, int maxWidth, int maxHeight)
{
    // The smaller ratio fits both sides, capped at 1 so nothing is enlarged: 1920x1080 into
    // 480x360 gives 0.25, hence 480x270.
    const double scale =
        std::min({1.0, double(maxWidth) / frame.width, double(maxHeight) / frame.height});
    TFrameImage image;
    // Truncation can give 0 for a very thin frame, so each side keeps at least one pixel.
    image.Width = std::max(1, int(frame.width * scale));
    image.Height = std::max(1, int(frame.height * scale));
    image.Pixels.resize(size_t(image.Width) * size_t(image.Height));
    const std::unique_ptr<SwsContext, TScalerFree> scaler(
        ::sws_getContext(frame.width, frame.height, AVPixelFormat(frame.format), image.Width,
                         image.Height, AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr, nullptr, nullptr));
    // An image with no pixels tells VideoFrameAt that scaling failed.
    if (!scaler)
        return {};
    // RGB32 is packed in one plane, so only the first plane and stride are set, with rows of
    // Width*4 bytes and no padding.
    std::uint8_t *planes[4] = {reinterpret_cast<std::uint8_t *>(image.Pixels.data())};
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
    // A cover picture attached to an audio file is not taken for video.
    if (stream->disposition & AV_DISPOSITION_ATTACHED_PIC)
        return std::nullopt;
    const std::unique_ptr<AVCodecContext, TCodecFree> codec(::avcodec_alloc_context3(decoder));
    if (!codec)
        return std::nullopt;
    // One thread: the previews of several files run side by side already.
    codec->thread_count = 1;
    AVDictionary *limits = TFFmpegFile::DecoderOptions();
    const bool opened = ::avcodec_parameters_to_context(codec.get(), stream->codecpar) >= 0 &&
                        ::avcodec_open2(codec.get(), decoder, &limits) >= 0;
    ::av_dict_free(&limits);
    if (!opened)
        return std::nullopt;

    // With an unknown or zero duration no seek is made and target stays unset, so the first frame
    // decoded is taken.
    std::int64_t target = AV_NOPTS_VALUE;
    if (format->duration != AV_NOPTS_VALUE && format->duration > 0) {
        // duration is in AV_TIME_BASE units (microseconds): 0.5 of a 600 s file is 300,000,000,
        // moved by the start time and rescaled into the stream's time base.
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
    auto takeFrames = [&] {
        while (::avcodec_receive_frame(codec.get(), decoded.get()) == 0) {
            ::av_frame_unref(frame.get());
            ::av_frame_move_ref(frame.get(), decoded.get());
            haveFrame = true;
            const std::int64_t pts = frame->best_effort_timestamp;
            // A frame without a timestamp cannot be set against target, so it is taken at once.
            if (target == AV_NOPTS_VALUE || pts == AV_NOPTS_VALUE || pts >= target)
                return true;
        }
        return false;
    };
    bool reached = false;
    // Packets of other streams count toward maxPackets too.
    for (int packets = 0; !reached && packets < maxPackets && !cancel; ++packets) {
        if (::av_read_frame(format, packet.get()) < 0)
            break;
        if (packet->stream_index == index && ::avcodec_send_packet(codec.get(), packet.get()) >= 0)
            reached = takeFrames();
        ::av_packet_unref(packet.get());
    }
    if (!reached && !cancel) {
        // The end of the file: the frames the decoder still holds.
        ::avcodec_send_packet(codec.get(), nullptr);
        reached = takeFrames();
    }
    // Without reaching the target, haveFrame still gives the last frame decoded before the end.
    if (cancel || !haveFrame || frame->width <= 0 || frame->height <= 0)
        return std::nullopt;
    TFrameImage image = Scaled(*frame, maxWidth, maxHeight);
    if (image.Pixels.empty())
        return std::nullopt;
    return image;
}
