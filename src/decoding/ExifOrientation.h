#pragma once

// The EXIF orientation tag of a picture file's first bytes: cameras store the sensor's rows as
// they came and say in this tag how to turn them. Read from a JPEG's APP1 segment, a TIFF
// file's first directory or a WebP file's EXIF chunk. Pure parsing of a buffer, every offset
// checked against its end.

#include "look/LookHash.h"

#include <cstddef>
#include <cstdint>

// 1..8 as EXIF numbers them (see TOrientation); 1 when there is no tag or it cannot be read.
TOrientation ExifOrientation(const std::uint8_t *bytes, size_t size);
