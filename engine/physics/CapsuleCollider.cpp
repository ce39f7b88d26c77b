// CapsuleCollider: Bullet capsule along x, y or z; height counts the two caps.
#include "engine/physics/CapsuleCollider.h"

#include "engine/physics/PhysicsProxies.h"

namespace zel {

btCollisionShape* CapsuleCollider::BuildShape(const Vec3& scale) const {
    Vec3 s = glm::abs(scale);
    // A direction outside 0 to 2 falls back to y, which keeps the index into s valid.
    int axis = direction < 0 || direction > 2 ? 1 : direction;
    float along = s[axis];
    float across = axis == 0   ? std::max(s.y, s.z)
                   : axis == 1 ? std::max(s.x, s.z)
                               : std::max(s.x, s.y);
    // The cross-section must stay round, so the larger cross scale wins; the floor keeps a zero
    // radius positive.
    float r = std::max(std::fabs(radius) * across, 1e-4f);
    // Bullet's height leaves out the caps: height 2 and radius 0.5 at scale 1 leave 1. Below the
    // diameter it becomes 0, a sphere.
    float cylinder = std::max(0.0f, std::fabs(height) * along - 2.0f * r);
    if (axis == 0) return new btCapsuleShapeX(r, cylinder);
    if (axis == 2) return new btCapsuleShapeZ(r, cylinder);
    return new btCapsuleShape(r, cylinder);
}

ZEL_COMPONENT(CapsuleCollider) {
    Collider::DescribeBase(r);
    r.Field("radius", &CapsuleCollider::radius);
    r.Field("height", &CapsuleCollider::height);
    r.Field("direction", &CapsuleCollider::direction);
}

}  // namespace zel
