// Scene queries: 3D ray casts against colliders and the 2D ray intersection against 2D colliders.
#pragma once

#include <cstdint>
#include <limits>

#include "engine/core/Math.h"

namespace zel {

class World;
class Collider;
class Collider2D;
class Rigidbody;

enum class QueryTriggers { UseGlobal, Ignore, Collide };

struct RaycastHit {
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // the body the collider belongs to, if any
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
    float distance = 0;
};

struct RaycastHit2D {
    Collider2D* collider = nullptr;
    Vec3 point{0.0f};
    float distance = 0;  // along the ray
};

namespace Physics {

inline constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Every layer but "Ignore Raycast" (index 2).
inline constexpr uint32_t kDefaultRaycastLayers = ~(1u << 2);
inline constexpr uint32_t kAllLayers = ~0u;

// The closest collider along the ray from `origin` in direction `direction` (need not be unit
// length), up to `maxDistance`. Colliders switched off since the last step are not hit.
bool Raycast(World& world, const Vec3& origin, const Vec3& direction, RaycastHit& hit,
             float maxDistance = kInfinity, uint32_t layerMask = kDefaultRaycastLayers,
             QueryTriggers triggers = QueryTriggers::UseGlobal);

// The nearest 2D collider that the ray meets within `maxDistance` along it.
bool GetRayIntersection(World& world, const Vec3& origin, const Vec3& direction, RaycastHit2D& hit,
                        float maxDistance = kInfinity, uint32_t layerMask = kDefaultRaycastLayers);

}  // namespace Physics
}  // namespace zel
