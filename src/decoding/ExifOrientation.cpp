/*
 * Reads the EXIF orientation value from a picture's first bytes. ExifOrientation tells the
 * container by its leading bytes. JpegOrientation walks the segments, and WebpOrientation the
 * chunks, to the EXIF block. TiffOrientation then reads the orientation tag from the first image
 * directory of the TIFF structure inside that block. Any shape it does not recognise, or any value
 * it cannot reach, gives 1, upright.
 */
#include "decoding/ExifOrientation.h"

#include <cstring>

namespace {

constexpr TOrientation upright = 1;
constexpr std::uint16_t orientationTag = 0x0112;

// A TIFF structure (the body of EXIF) held in [begin, begin + size).
TOrientation TiffOrientation(const std::uint8_t *begin, size_t size)
{
    if (size < 8)
        return upright;
    // "MM" marks big-endian and "II" little-endian; u16 and u32 read every later field in that
    // byte order.
    const bool big = begin[0] == 'M' && begin[1] == 'M';
    if (!big && !(begin[0] == 'I' && begin[1] == 'I'))
        return upright;
    const auto u16 = [&](size_t at) -> std::uint16_t {
        return big ? std::uint16_t(begin[at] << 8 | begin[at + 1])
                   : std::uint16_t(begin[at + 1] << 8 | begin[at]);
    };
    const auto u32 = [&](size_t at) -> std::uint32_t {
        return big ? std::uint32_t(u16(at)) << 16 | u16(at + 2)
                   : std::uint32_t(u16(at + 2)) << 16 | u16(at);
    };
    // 42 follows the byte-order mark in a TIFF header, and the offset of the first directory
    // follows it at byte 4.
    if (u16(2) != 42)
        return upright;
    const std::uint32_t directory = u32(4);
    // Leaves room for the two-byte entry count; each entry is then checked against size on its
    // own.
    if (directory > size - 2)
        return upright;
    const std::uint16_t entries = u16(directory);
    for (std::uint32_t e = 0; e < entries; ++e) {
        // Each entry takes 12 bytes: tag, type, count, then the value or its offset. The loop
        // stops at the first entry that would run past the end.
        const size_t at = size_t(directory) + 2 + size_t(e) * 12;
        if (at + 12 > size)
            break;
        // A SHORT of count 1 lies in the entry itself.
        if (u16(at) == orientationTag && u16(at + 2) == 3 && u32(at + 4) == 1) {
            const std::uint16_t value = u16(at + 8);
            // Values outside 1..8 count as upright.
            return value >= 1 && value <= 8 ? value : upright;
        }
    }
    return upright;
}

TOrientation JpegOrientation(const std::uint8_t *bytes, size_t size)
{
    // Markers up to the first scan; APP1 holding "Exif\0\0" then the TIFF structure.
    size_t at = 2;
    // Walks the markers after SOI while each starts with 0xFF. A start of scan (DA) or end of
    // image (D9) ends the search, since APP1 comes before image data.
    while (at + 4 <= size && bytes[at] == 0xFF) {
        const std::uint8_t marker = bytes[at + 1];
        if (marker == 0xDA || marker == 0xD9)
            break;
        // The big-endian length counts its own two bytes but not the marker.
        const size_t length = size_t(bytes[at + 2]) << 8 | bytes[at + 3];
        if (length < 2)
            break;
        const size_t body = at + 4;
        // A segment claiming more than the buffer holds is cut to the bytes present; the inner min
        // keeps the subtraction from wrapping when body is past the end.
        const size_t bodySize = std::min(length - 2, size - std::min(size, body));
        if (marker == 0xE1 && bodySize >= 6 && std::memcmp(bytes + body, "Exif\0\0", 6) == 0)
            return TiffOrientation(bytes + body + 6, bodySize - 6);
        at += 2 + length;
    }
    return upright;
}

TOrientation WebpOrientation(const std::uint8_t *bytes, size_t size)
{
    // Chunks start after the 12-byte RIFF header. Each chunk has a four-byte id and a
    // little-endian four-byte length.
    size_t at = 12;
    while (at + 8 <= size) {
        const size_t length = size_t(bytes[at + 4]) | size_t(bytes[at + 5]) << 8 |
                              size_t(bytes[at + 6]) << 16 | size_t(bytes[at + 7]) << 24;
        const size_t body = at + 8;
        if (std::memcmp(bytes + at, "EXIF", 4) == 0) {
            const size_t bodySize = std::min(length, size - body);
            // Some writers keep the JPEG-style "Exif\0\0" before the TIFF structure.
            if (bodySize >= 6 && std::memcmp(bytes + body, "Exif\0\0", 6) == 0)
                return TiffOrientation(bytes + body + 6, bodySize - 6);
            return TiffOrientation(bytes + body, bodySize);
        }
        // A chunk that runs past the buffer ends the search.
        if (length > size - body)
            break;
        // Chunk bodies are padded to an even length: a 5-byte chunk at 12 puts the next at
        // 12+8+5+1 = 26.
        at = body + length + (length & 1);
    }
    return upright;
}

} // namespace

TOrientation ExifOrientation(const std::uint8_t *bytes, size_t size)
{
    if (size >= 4 && bytes[0] == 0xFF && bytes[1] == 0xD8)
        return JpegOrientation(bytes, size);
    if (size >= 12 && std::memcmp(bytes, "RIFF", 4) == 0 && std::memcmp(bytes + 8, "WEBP", 4) == 0)
        return WebpOrientation(bytes, size);
    // Any other bytes are tried as bare TIFF, whose header checks turn away what is not TIFF.
    return TiffOrientation(bytes, size);
}
