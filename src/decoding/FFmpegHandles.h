#pragma once

// Deleters for FFmpeg's objects, so each is freed by the unique_ptr that holds it, on every
// way out of a reader. Header only: the stills and the look reader both use them.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

struct TFormatClose
{
    void operator()(AVFormatContext *format) const { ::avformat_close_input(&format); }
};
struct TIoFree
{
    void operator()(AVIOContext *io) const
    {
        ::av_freep(&io->buffer);
        ::avio_context_free(&io);
    }
};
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
