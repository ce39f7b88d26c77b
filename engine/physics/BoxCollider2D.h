// BoxCollider2D: a rectangle of `size` around `offset`.
#pragma once

#include "engine/physics/Collider2D.h"

namespace zel {

class BoxCollider2D : public Collider2D {
public:
    static void Describe(TypeBuilder<BoxCollider2D>& r);
    Vec2 size{1.0f};
    bool ContainsLocal(const Vec2& p, const Vec2& scale) const override;
};

}  // namespace zel
