// SphereCollider: Bullet sphere scaled by the largest axis of the object's scale.
#include "engine/physics/SphereCollider.h"

#include "engine/physics/PhysicsProxies.h"

namespace zel {

btCollisionShape* SphereCollider::BuildShape(const Vec3& scale) const {
    Vec3 s = glm::abs(scale);
    return new btSphereShape(std::max(std::fabs(radius) * std::max({s.x, s.y, s.z}), 1e-4f));
}

ZEL_COMPONENT(SphereCollider) {
    Collider::DescribeBase(r);
    r.Field("radius", &SphereCollider::radius);
}

}  // namespace zel
