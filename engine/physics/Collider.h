// Collider: the base of the 3D collision shapes. A collider belongs to the nearest Rigidbody up its
// parent chain; without one it is static and follows its object's transform at every step.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

class btCollisionShape;

namespace zel {

class Rigidbody;
struct ColliderProxy;

class Collider : public Component {
public:
    ~Collider() override;

    // Scene data. Changes are picked up at the next physics step.
    Vec3 center{0.0f};  // in the object's local frame
    bool isTrigger = false;

    // The body this collider is part of (nearest Rigidbody up the parent chain) as of the last
    // physics step; null for a static collider.
    Rigidbody* attachedRigidbody() const;
    // World-space bounding box as of the last physics step (empty before the first).
    Bounds bounds() const;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // The unscaled shape and what it depends on; the physics world compares keys to know when a
    // shape has to be built again.
    struct ShapeKey {
        float v[5] = {0, 0, 0, 0, 0};
        bool operator==(const ShapeKey&) const = default;
    };
    virtual ShapeKey shapeKey() const = 0;
    // Builds the shape for the given world scale of the object.
    virtual btCollisionShape* BuildShape(const Vec3& scale) const = 0;
    // Static triangle meshes cannot move with a body.
    virtual bool canBeDynamic() const { return true; }

    // Registers the fields every collider shares (for the ZEL_COMPONENT blocks of subclasses).
    template <class T>
    static void DescribeBase(TypeBuilder<T>& r) {
        r.Field("center", &T::center);
        r.Field("isTrigger", &T::isTrigger);
    }

private:
    friend class PhysicsWorld;
    ColliderProxy* proxy_ = nullptr;
};

}  // namespace zel
