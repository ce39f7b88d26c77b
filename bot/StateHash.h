// The state a run has come to, as one number: two runs with the same seed and the same input
// print the same hash, and a replay that drifted prints another.
#pragma once

#include <cstdint>

namespace zel {

class World;

// The current player's position and flags, the current tower's rotation and the stored
// preferences. A scene without a level hashes its preferences alone.
uint64_t GameStateHash(World& world);

}  // namespace zel
