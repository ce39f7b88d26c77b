// The engine's random numbers: one seeded generator, so runs with the same seed repeat, on every
// compiler and standard library.
//
// The generator is the 32-bit Mersenne Twister (std::mt19937), whose output sequence the C++
// standard fixes. Its draws are mapped to ranges by the arithmetic below rather than by
// std::uniform_*_distribution, whose algorithms each standard library chooses for itself:
//   Bits(n)  = (next * n) >> 32 in 64-bit arithmetic, for n in [1, 2^32): an integer in [0, n)
//   Unit()   = (next >> 8) * 2^-24: a float in [0, 1) on a grid of 2^-24
// One draw per call, whatever the range.
#pragma once

#include <cstdint>
#include <random>

namespace zel {

class Random {
public:
    static void Seed(uint32_t seed);
    // Integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // Float in [minInclusive, maxExclusive); minInclusive when the range is empty.
    static float Range(float minInclusive, float maxExclusive);
    static float Value();           // [0, 1)
    static std::mt19937& Engine();  // the current world's; each world starts from seed 12345

    // The mappings, for components that keep a generator of their own.
    static uint32_t Below(std::mt19937& g, uint32_t n);         // [0, n); 0 when n is 0
    static float Unit(std::mt19937& g);                         // [0, 1)
    static float Between(std::mt19937& g, float lo, float hi);  // [lo, hi); lo when empty
};

}  // namespace zel
