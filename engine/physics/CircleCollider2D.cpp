// CircleCollider2D: point-in-circle test in the collider's frame.
#include "engine/physics/CircleCollider2D.h"

#include <algorithm>
#include <cmath>

namespace zel {

bool CircleCollider2D::ContainsLocal(const Vec2& p, const Vec2& scale) const {
    // p already has the scale applied, so the offset must be scaled too before they are
    // subtracted.
    Vec2 d = p - offset * scale;
    // Absolute values keep mirrored objects working: radius 0.5 at scale (2, -3) gives 1.5.
    float r = std::fabs(radius) * std::max(std::fabs(scale.x), std::fabs(scale.y));
    return glm::dot(d, d) <= r * r;
}

ZEL_COMPONENT(CircleCollider2D) {
    Collider2D::DescribeBase(r);
    r.Field("radius", &CircleCollider2D::radius);
}

}  // namespace zel
