// The mappings of Random.h, written out so every build draws the same numbers.
#include "engine/run/Random.h"

#include <cmath>

#include "engine/run/World.h"

namespace zel {

uint32_t Random::Below(std::mt19937& g, uint32_t n) {
    return static_cast<uint32_t>((static_cast<uint64_t>(g()) * n) >> 32);
}

float Random::Unit(std::mt19937& g) {
    return static_cast<float>(g() >> 8) * (1.0f / 16777216.0f);
}

float Random::Between(std::mt19937& g, float lo, float hi) {
    if (!(hi > lo)) return lo;
    float v = lo + (hi - lo) * Unit(g);
    // lo + (hi - lo) * u can round up to hi itself; the range stays half-open.
    return v < hi ? v : std::nextafter(hi, lo);
}

std::mt19937& Random::Engine() {
    return World::Current().random();
}

void Random::Seed(uint32_t seed) {
    Engine().seed(seed);
}

int Random::Range(int lo, int hi) {
    if (hi <= lo) return lo;
    const auto span = static_cast<uint32_t>(static_cast<int64_t>(hi) - lo);
    return static_cast<int>(static_cast<int64_t>(lo) + Below(Engine(), span));
}

float Random::Range(float lo, float hi) {
    return Between(Engine(), lo, hi);
}

float Random::Value() {
    return Unit(Engine());
}

}  // namespace zel
