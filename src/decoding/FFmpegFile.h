#pragma once

// A media file opened with libavformat, its streams found from the header alone, closed when
// the object goes. The one place the probe limits live and FFmpeg's log is silenced: a file
// that is not media or is damaged must never print or stop anything.
//
// FFmpeg reads exactly the one file it was given: the path is opened here (a regular file
// only, so a pipe or device named like a clip cannot hang the reader), or the descriptor given
// is duplicated, and FFmpeg reads that descriptor, never a name. Every further open a demuxer asks
// for (a playlist's segments, a reference movie's media, an image sequence's next picture) is
// refused, and only demuxers of real media containers are let through. Decoders refuse pictures
// larger than kMaxPixels, so a tiny file declaring a huge picture cannot take gigabytes.

#include <cstdint>
#include <string>

struct AVDictionary;
struct AVFormatContext;
struct AVIOContext;

class TFFmpegFile
{
  public:
    // The largest picture a decoder may make: above 8K UHD (7680x4320) with room to spare.
    static constexpr std::int64_t kMaxPixels = std::int64_t(8192) * 8192;

    // Opens path (exact bytes); Format() stays null when the file cannot be read as media.
    explicit TFFmpegFile(const std::string &path);
    // Reads the regular file open at fd through a descriptor of its own, so fd and its offset
    // stay the caller's; the bytes alone choose the format.
    explicit TFFmpegFile(int fd);
    ~TFFmpegFile();
    TFFmpegFile(const TFFmpegFile &) = delete;
    TFFmpegFile &operator=(const TFFmpegFile &) = delete;

    AVFormatContext *Format() const { return m_format; }
    // Why Format() is null ("not a regular file", "not media that can be read", ...); empty
    // when it is not.
    const std::string &Failure() const { return m_failure; }
    // The file's own descriptor, to read more of its bytes by offset; -1 when not open.
    int Descriptor() const;

    // The options every decoder of such a file is opened with (the picture limit); the
    // caller frees them with av_dict_free.
    static AVDictionary *DecoderOptions();

  private:
    struct TSource;

    // Opens the format of the file at m_source, hinted by its name.
    void Open(const std::string &probeName);

    TSource *m_source = nullptr;
    AVIOContext *m_io = nullptr;
    AVFormatContext *m_format = nullptr;
    std::string m_failure;
};
