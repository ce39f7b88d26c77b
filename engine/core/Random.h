// The engine's random numbers: one seeded generator, so runs with the same seed repeat.
#pragma once

#include <cstdint>
#include <random>

namespace zel {

class Random {
public:
    static void Seed(uint32_t seed);
    // Integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // Float in [minInclusive, maxInclusive].
    static float Range(float minInclusive, float maxInclusive);
    static float Value();  // [0, 1]
    static std::mt19937& Engine();
};

}  // namespace zel
