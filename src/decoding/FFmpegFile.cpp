#include "decoding/FFmpegFile.h"

#include "core/RegularFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

namespace {

// The header and the first streams' packets are enough for the facts; a damaged file then
// costs at most this much reading.
constexpr const char *probeBytes = "1000000";
constexpr const char *analyzeMicroseconds = "1000000";
constexpr int ioBufferBytes = 64 * 1024;

// Demuxers of containers that hold their media themselves. Left out on purpose: playlists and
// manifests (hls, dash), lists of other files (concat, ffmetadata), image sequences (image2),
// devices, network and filter sources, and raw formats that would take any bytes.
constexpr const char *mediaContainers =
    "mov,matroska,webm,avi,asf,flv,live_flv,mpegts,mpeg,mpegvideo,m4v,h264,hevc,vc1,obu,ivf,"
    "ogg,wav,w64,aiff,caf,au,mp3,aac,ac3,eac3,dts,dtshd,truehd,mlp,flac,ape,wv,tta,tak,mpc,"
    "mpc8,amr,oma,dsf,loas,rm,nut,dv,mxf,gxf,wtv,nsv,nuv,smjpeg,mjpeg,gif,apng,png_pipe,"
    "jpeg_pipe,bmp_pipe,webp_pipe,tiff_pipe,gif_pipe,qoi_pipe";

void SilenceFFmpeg()
{
    static std::once_flag once;
    std::call_once(once, [] { ::av_log_set_level(AV_LOG_QUIET); });
}

// The name FFmpeg is given with the opened file: only its extension, which hints at the
// format while probing. The file's own name could pose as an image sequence ("%03d", "*").
// A still picture's extension hints nothing: the image sequence demuxer claims it as strongly
// as a JPEG's, TIFF's or BMP's own bytes do, and is refused, so the bytes alone must choose.
std::string ProbeName(const std::string &path)
{
    static constexpr std::string_view pictures[] = {"jpg", "jpeg", "jpe",  "jfif", "png", "bmp",
                                                    "dib", "tif",  "tiff", "webp", "gif", "qoi"};
    const std::string name = path.substr(path.rfind('/') + 1);
    const size_t dot = name.rfind('.');
    std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    for (char &c : extension) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return "media";
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    if (extension.empty() || std::ranges::find(pictures, extension) != std::end(pictures))
        return "media";
    return "media." + extension;
}

// Any open beyond the file itself.
int RefuseOpen(AVFormatContext *, AVIOContext **, const char *, int, AVDictionary **)
{
    return AVERROR(EPERM);
}

} // namespace

// The opened file FFmpeg reads through, at positions of its own.
struct TFFmpegFile::TSource
{
    int Fd = -1;
    std::int64_t Position = 0;

    ~TSource()
    {
        if (Fd >= 0)
            ::close(Fd);
    }

    static int Read(void *opaque, std::uint8_t *buffer, int size)
    {
        auto &source = *static_cast<TSource *>(opaque);
        ssize_t got;
        do
            got = ::pread(source.Fd, buffer, size_t(size), off_t(source.Position));
        while (got < 0 && errno == EINTR);
        if (got < 0)
            return AVERROR(errno);
        if (got == 0)
            return AVERROR_EOF;
        source.Position += got;
        return int(got);
    }

    static std::int64_t Seek(void *opaque, std::int64_t offset, int whence)
    {
        auto &source = *static_cast<TSource *>(opaque);
        struct stat info;
        const bool sized = ::fstat(source.Fd, &info) == 0;
        switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE:
            return sized ? std::int64_t(info.st_size) : AVERROR(errno);
        case SEEK_SET:
            break;
        case SEEK_CUR:
            offset += source.Position;
            break;
        case SEEK_END:
            if (!sized)
                return AVERROR(errno);
            offset += info.st_size;
            break;
        default:
            return AVERROR(EINVAL);
        }
        if (offset < 0)
            return AVERROR(EINVAL);
        source.Position = offset;
        return offset;
    }
};

TFFmpegFile::TFFmpegFile(const std::string &path)
{
    m_source = new TSource;
    m_source->Fd = OpenRegularFile(path);
    if (m_source->Fd < 0) {
        m_failure = errno == EINVAL ? "not a regular file" : std::strerror(errno);
        return;
    }
    Open(ProbeName(path));
}

TFFmpegFile::TFFmpegFile(int fd)
{
    m_source = new TSource;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        m_failure = "not a regular file";
        return;
    }
    m_source->Fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (m_source->Fd < 0) {
        m_failure = std::strerror(errno);
        return;
    }
    Open("media");
}

int TFFmpegFile::Descriptor() const
{
    return m_source->Fd;
}

void TFFmpegFile::Open(const std::string &probeName)
{
    SilenceFFmpeg();
    m_failure = "out of memory";
    auto *buffer = static_cast<unsigned char *>(::av_malloc(ioBufferBytes));
    m_io = buffer ? ::avio_alloc_context(buffer, ioBufferBytes, 0, m_source, &TSource::Read,
                                         nullptr, &TSource::Seek)
                  : nullptr;
    if (!m_io) {
        ::av_free(buffer);
        return;
    }
    m_format = ::avformat_alloc_context();
    if (!m_format)
        return;
    m_format->pb = m_io;
    m_format->flags |= AVFMT_FLAG_CUSTOM_IO;
    m_format->io_open = RefuseOpen;
    AVDictionary *options = nullptr;
    ::av_dict_set(&options, "probesize", probeBytes, 0);
    ::av_dict_set(&options, "analyzeduration", analyzeMicroseconds, 0);
    ::av_dict_set(&options, "format_whitelist", mediaContainers, 0);
    const int opened = ::avformat_open_input(&m_format, probeName.c_str(), nullptr, &options);
    ::av_dict_free(&options);
    if (opened < 0) {
        m_format = nullptr; // freed by the failed open
        m_failure = "not media that can be read";
        return;
    }
    // Finding the streams' parameters may decode a frame: under the picture limit too.
    std::vector<AVDictionary *> streamOptions(m_format->nb_streams, nullptr);
    for (AVDictionary *&each : streamOptions)
        each = DecoderOptions();
    const int found = ::avformat_find_stream_info(m_format, streamOptions.data());
    for (AVDictionary *&each : streamOptions)
        ::av_dict_free(&each);
    if (found < 0) {
        ::avformat_close_input(&m_format);
        m_failure = "damaged: no stream information";
        return;
    }
    m_failure.clear();
}

TFFmpegFile::~TFFmpegFile()
{
    if (m_format)
        ::avformat_close_input(&m_format);
    if (m_io) {
        ::av_freep(&m_io->buffer);
        ::avio_context_free(&m_io);
    }
    delete m_source;
}

AVDictionary *TFFmpegFile::DecoderOptions()
{
    AVDictionary *options = nullptr;
    ::av_dict_set_int(&options, "max_pixels", kMaxPixels, 0);
    return options;
}
