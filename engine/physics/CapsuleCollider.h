// CapsuleCollider: a capsule of total `height` (caps included) and `radius` along the local axis
// `direction` (0 = x, 1 = y, 2 = z).
#pragma once

#include "engine/physics/Collider.h"

namespace zel {

class CapsuleCollider : public Collider {
public:
    static void Describe(TypeBuilder<CapsuleCollider>& r);
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;

    ShapeKey shapeKey() const override {
        return {{radius, height, static_cast<float>(direction), 0, 0}};
    }
    btCollisionShape* BuildShape(const Vec3& scale) const override;
};

}  // namespace zel
