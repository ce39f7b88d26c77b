// One Mersenne Twister for the whole program, reseeded by --seed.
#include "engine/core/Random.h"

namespace zel {

std::mt19937& Random::Engine() {
    static std::mt19937 gen(12345u);
    return gen;
}

void Random::Seed(uint32_t seed) { Engine().seed(seed); }

int Random::Range(int lo, int hi) {
    if (hi <= lo) return lo;
    std::uniform_int_distribution<int> d(lo, hi - 1);
    return d(Engine());
}

float Random::Range(float lo, float hi) {
    if (hi <= lo) return lo;
    std::uniform_real_distribution<float> d(lo, hi);
    return d(Engine());
}

float Random::Value() { return Range(0.0f, 1.0f); }

}  // namespace zel
