// Collider2D: the base of the flat colliders in the plane of the object (z = the object's world
// z, normally 0). Only ray intersection uses them.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

namespace zel {

class Collider2D : public Component {
public:
    Vec2 offset{0.0f};
    bool isTrigger = false;

    void OnEnable() override;
    void OnDestroy() override;

    // Whether the point, given in the collider's local 2D frame (object scale applied), lies
    // inside the shape.
    virtual bool ContainsLocal(const Vec2& p, const Vec2& scale) const = 0;

    template <class T>
    static void DescribeBase(TypeBuilder<T>& r) {
        r.Field("offset", &T::offset);
        r.Field("isTrigger", &T::isTrigger);
    }

private:
    friend class PhysicsWorld;
    bool registered_ = false;
};

}  // namespace zel
