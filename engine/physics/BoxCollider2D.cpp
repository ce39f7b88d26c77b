// BoxCollider2D: point-in-rectangle test in the collider's frame.
#include "engine/physics/BoxCollider2D.h"

#include <cmath>

namespace zel {

bool BoxCollider2D::ContainsLocal(const Vec2& p, const Vec2& scale) const {
    Vec2 d = p - offset * scale;
    Vec2 half = glm::abs(size * scale) * 0.5f;
    return std::fabs(d.x) <= half.x && std::fabs(d.y) <= half.y;
}

ZEL_COMPONENT(BoxCollider2D) {
    Collider2D::DescribeBase(r);
    r.Field("size", &BoxCollider2D::size);
}

}  // namespace zel
