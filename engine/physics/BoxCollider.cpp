// BoxCollider: Bullet box of half the scaled size.
#include "engine/physics/BoxCollider.h"

#include <cmath>

#include "engine/physics/PhysicsProxies.h"

namespace zel {

btCollisionShape* BoxCollider::BuildShape(const Vec3& scale) const {
    // A flat or inverted box still has some thickness: Bullet needs positive extents.
    Vec3 half = glm::max(glm::abs(size * scale) * 0.5f, Vec3(1e-4f));
    auto* box = new btBoxShape(ToBt(half));
    // Bullet's default margin (0.04) would round thin boxes; keep it within the box.
    float m = std::min({half.x, half.y, half.z, 0.04f});
    box->setMargin(m * 0.5f);
    return box;
}

ZEL_COMPONENT(BoxCollider) {
    Collider::DescribeBase(r);
    r.Field("size", &BoxCollider::size);
}

}  // namespace zel
