// BoxCollider: Bullet box of half the scaled size.
#include "engine/physics/BoxCollider.h"

#include <cmath>

#include "engine/physics/PhysicsProxies.h"

namespace zel {

btCollisionShape* BoxCollider::BuildShape(const Vec3& scale) const {
    Vec3 half = glm::abs(size * scale) * 0.5f;
    auto* box = new btBoxShape(ToBt(half));
    // Bullet's default margin (0.04) would round thin boxes; keep it within the box.
    float m = std::min({half.x, half.y, half.z, 0.04f});
    box->setMargin(std::max(m * 0.5f, 0.001f));
    return box;
}

ZEL_COMPONENT(BoxCollider) {
    Collider::DescribeBase(r);
    r.Field("size", &BoxCollider::size);
}

}  // namespace zel
