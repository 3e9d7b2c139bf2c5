#include "decoding/ExifOrientation.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

// A TIFF structure with one directory entry: the orientation as a SHORT.
std::string Tiff(bool bigEndian, int orientation, std::uint16_t type = 3)
{
    auto u16 = [&](int v) {
        return bigEndian ? std::string{char(v >> 8), char(v & 0xFF)}
                         : std::string{char(v & 0xFF), char(v >> 8)};
    };
    auto u32 = [&](int v) { return bigEndian ? u16(0) + u16(v) : u16(v) + u16(0); };
    return (bigEndian ? "MM"s : "II"s) + u16(42) + u32(8) + u16(1) + u16(0x0112) + u16(type) +
           u32(1) + u16(orientation) + u16(0) + u32(0);
}

std::string Jpeg(const std::string &tiff)
{
    const std::string body = "Exif\0\0"s + tiff;
    const size_t length = body.size() + 2;
    return "\xFF\xD8"s + "\xFF\xE0\x00\x04\x00\x00"s + "\xFF\xE1"s + char(length >> 8) +
           char(length & 0xFF) + body + "\xFF\xDA\x00\x02"s;
}

std::string Webp(const std::string &exif)
{
    auto le32 = [](size_t v) {
        return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    };
    const std::string chunk = "VP8X"s + le32(10) + std::string(10, '\0') + "EXIF"s +
                              le32(exif.size()) + exif + (exif.size() % 2 ? "\0"s : ""s);
    return "RIFF"s + le32(4 + chunk.size()) + "WEBP"s + chunk;
}

TOrientation Of(const std::string &bytes)
{
    return ExifOrientation(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size());
}

TEST(ExifOrientation, ReadFromEachContainer)
{
    const struct
    {
        const char *Name;
        std::string Bytes;
        TOrientation Expected;
    } cases[] = {
        {"JPEG, big-endian", Jpeg(Tiff(true, 6)), 6},
        {"JPEG, little-endian", Jpeg(Tiff(false, 8)), 8},
        {"TIFF file", Tiff(false, 3), 3},
        {"WebP", Webp(Tiff(true, 5)), 5},
        {"WebP with Exif prefix", Webp("Exif\0\0"s + Tiff(false, 7)), 7},
        {"JPEG without EXIF", "\xFF\xD8\xFF\xE0\x00\x04\x00\x00\xFF\xDA\x00\x02"s, 1},
        {"out of range", Jpeg(Tiff(true, 9)), 1},
        {"not a SHORT", Jpeg(Tiff(true, 6, 4)), 1},
        {"PNG", "\x89PNG\r\n\x1a\n"s + std::string(40, '\0'), 1},
        {"empty", "", 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Of(c.Bytes), c.Expected) << c.Name;
}

// Every cut of a valid block, and lengths and offsets pointing past the end, read nothing
// outside the buffer (the sanitizers watch) and give upright or the value.
TEST(ExifOrientation, CutAndLyingBlocksStayInside)
{
    const std::string whole = Jpeg(Tiff(true, 6));
    for (size_t size = 0; size <= whole.size(); ++size) {
        const std::string cut = whole.substr(0, size);
        const std::vector<std::uint8_t> exact(cut.begin(), cut.end()); // no slack after it
        const TOrientation found = ExifOrientation(exact.data(), exact.size());
        EXPECT_TRUE(found == 1 || found == 6) << size;
    }
    // Bytes 0-1 SOI, 2-7 APP0, 8-11 APP1 marker and length, 12-17 "Exif", 18- the TIFF.
    std::string lying = whole;
    lying[22] = '\x7F'; // the directory offset far past the end
    EXPECT_EQ(Of(lying), 1);
    std::string longSegment = whole;
    longSegment[10] = longSegment[11] = '\xFF'; // APP1 length beyond the buffer
    const std::vector<std::uint8_t> bytes(longSegment.begin(), longSegment.end());
    EXPECT_EQ(ExifOrientation(bytes.data(), bytes.size()), 6);
    const std::string webp = Webp(Tiff(false, 6));
    for (size_t size = 0; size <= webp.size(); ++size) {
        const std::vector<std::uint8_t> exact(webp.begin(), webp.begin() + long(size));
        const TOrientation found = ExifOrientation(exact.data(), exact.size());
        EXPECT_TRUE(found == 1 || found == 6) << size;
    }
}

} // namespace
