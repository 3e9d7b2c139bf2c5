#pragma once

// Fixture contents that no two calls share by chance: bytes of a seeded pseudo-random
// sequence (the same seed, the same bytes).

#include <random>
#include <string>

inline std::string RandomBytes(size_t size, std::mt19937 &random)
{
    std::string bytes(size, '\0');
    for (char &byte : bytes)
        byte = char(random());
    return bytes;
}

inline std::string RandomBytes(size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    return RandomBytes(size, random);
}
