#pragma once

// One message between the client and the parser process: its length (4 bytes, the machine's
// order), a tag byte (the request's kind, or the answer's status) and the payload.

#include <cstdint>
#include <string>

// The largest message either side takes: a still of 480x360 pixels is under a megabyte.
constexpr std::uint32_t kMaxFrameBytes = 64u << 20;

// The tag of what the parser sends. A progress message is answered by the client with an
// empty frame (tag 0) before the parser goes on, so a client held between two steps holds the
// parser too.
enum TAnswerStatus : std::uint8_t { asAnswered = 0, asUnknownKind = 1, asProgress = 2 };

inline std::string Frame(std::uint8_t tag, const std::string &payload)
{
    const auto length = std::uint32_t(payload.size() + 1);
    std::string frame(reinterpret_cast<const char *>(&length), sizeof length);
    frame += char(tag);
    frame += payload;
    return frame;
}
