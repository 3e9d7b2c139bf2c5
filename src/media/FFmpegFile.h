#pragma once

// A media file opened with libavformat, its streams found from the header alone, closed when
// the object goes. The one place the probe limits live and FFmpeg's log is silenced: a file
// that is not media or is damaged must never print or stop anything.

#include <string>

struct AVFormatContext;

class TFFmpegFile
{
  public:
    // Opens path (exact bytes); Format() stays null when the file cannot be read as media.
    explicit TFFmpegFile(const std::string &path);
    ~TFFmpegFile();
    TFFmpegFile(const TFFmpegFile &) = delete;
    TFFmpegFile &operator=(const TFFmpegFile &) = delete;

    AVFormatContext *Format() const { return m_format; }

  private:
    AVFormatContext *m_format = nullptr;
};
