#pragma once

// Deleters for FFmpeg's decoding objects, so each is freed by the unique_ptr that holds it, on
// every way out of a reader (the file itself is a TFFmpegFile's). Header only: the stills and
// the look reader both use them.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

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
