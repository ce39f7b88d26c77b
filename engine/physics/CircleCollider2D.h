// CircleCollider2D: a circle of `radius` around `offset`, scaled by the larger scale axis.
#pragma once

#include "engine/physics/Collider2D.h"

namespace zel {

class CircleCollider2D : public Collider2D {
public:
    static void Describe(TypeBuilder<CircleCollider2D>& r);
    float radius = 0.5f;
    bool ContainsLocal(const Vec2& p, const Vec2& scale) const override;
};

}  // namespace zel
