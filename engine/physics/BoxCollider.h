// BoxCollider: a box of `size` around `center`, in the object's local frame.
#pragma once

#include "engine/physics/Collider.h"

namespace zel {

class BoxCollider : public Collider {
public:
    static void Describe(TypeBuilder<BoxCollider>& r);
    Vec3 size{1.0f};

    ShapeKey shapeKey() const override { return {{size.x, size.y, size.z, 0, 0}}; }
    btCollisionShape* BuildShape(const Vec3& scale) const override;
};

}  // namespace zel
