// SphereCollider: a sphere of `radius` around `center`; scaled by the largest scale axis.
#pragma once

#include "engine/physics/Collider.h"

namespace zel {

class SphereCollider : public Collider {
public:
    static void Describe(TypeBuilder<SphereCollider>& r);
    float radius = 0.5f;

    ShapeKey shapeKey() const override { return {{radius, 0, 0, 0, 0}}; }
    btCollisionShape* BuildShape(const Vec3& scale) const override;
};

}  // namespace zel
