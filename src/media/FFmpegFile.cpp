#include "media/FFmpegFile.h"

#include <mutex>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

namespace {

// The header and the first streams' packets are enough for the facts; a damaged file then
// costs at most this much reading.
constexpr const char *probeBytes = "1000000";
constexpr const char *analyzeMicroseconds = "1000000";

void SilenceFFmpeg()
{
    static std::once_flag once;
    std::call_once(once, [] { ::av_log_set_level(AV_LOG_QUIET); });
}

} // namespace

TFFmpegFile::TFFmpegFile(const std::string &path)
{
    SilenceFFmpeg();
    AVDictionary *options = nullptr;
    ::av_dict_set(&options, "probesize", probeBytes, 0);
    ::av_dict_set(&options, "analyzeduration", analyzeMicroseconds, 0);
    // A playlist or a concat list must not make us open other files or URLs.
    ::av_dict_set(&options, "protocol_whitelist", "file", 0);
    // Named as a file outright: a relative path such as "rtmp:x/a.mp4" must not be taken for
    // another protocol's URL.
    const std::string url = "file:" + path;
    const int opened = ::avformat_open_input(&m_format, url.c_str(), nullptr, &options);
    ::av_dict_free(&options);
    if (opened < 0) {
        m_format = nullptr;
        return;
    }
    if (::avformat_find_stream_info(m_format, nullptr) < 0)
        ::avformat_close_input(&m_format);
}

TFFmpegFile::~TFFmpegFile()
{
    if (m_format)
        ::avformat_close_input(&m_format);
}
