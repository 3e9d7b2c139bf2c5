#pragma once

// Pictures and clips made by ImageMagick's convert and ffmpeg for the tests of twins by look:
// a source photograph and a clip with their transformations (resized, recompressed, converted,
// brighter and darker, bordered, stored turned with an EXIF orientation, re-encoded), distinct
// files that look alike (another photograph, the photograph and a drawing in other colours,
// the clip's source five seconds later), and a damaged picture and clip.

#include <string>
#include <vector>

// Whether ImageMagick's convert and ffmpeg can be run; tests without them skip, saying so.
bool LookToolsAvailable();
constexpr const char *noLookTools =
    "ImageMagick's convert or ffmpeg is not installed (Debian packages imagemagick, ffmpeg)";

struct TLookSamples
{
    // Made in folder (ending in "/"); Ok false when a tool failed.
    explicit TLookSamples(const std::string &folder);

    bool Ok = false;
    std::string Photo;                       // 480x360 PNG
    std::vector<std::string> PhotoVariants;  // the photo transformed, each kind once
    std::string Drawing;                     // shapes on white, 960x720 PNG
    std::vector<std::string> DrawingVariants;
    std::vector<std::string> Distinct;       // each alike to one above, but another picture
    std::string Clip;                        // 10 s, 320x240, h264, .mp4
    std::vector<std::string> ClipVariants;   // re-encoded: mpeg4 half size .avi, vp9 .webm
    std::string ClipLater;                   // the clip's source from 5 s on, h264 .mp4
    std::string DamagedPicture;              // a PNG cut after its first bytes
    std::string DamagedClip;                 // the first half of the clip's bytes
};
