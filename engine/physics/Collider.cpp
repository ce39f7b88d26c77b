// Collider: registration with the physics world and what it knows about its place there.
#include "engine/physics/Collider.h"

#include "engine/physics/PhysicsProxies.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/run/World.h"
#include "engine/scene/GameObject.h"

namespace zel {

Collider::~Collider() {
    if (proxy_) proxy_->collider = nullptr;
}

// Known to the physics world even while switched off, so it can be built before it is needed.
void Collider::OnCreate() {
    world().Module<PhysicsWorld>().Register(*this);
}

void Collider::OnEnable() {
    world().Module<PhysicsWorld>().Register(*this);
}

void Collider::OnDisable() {
    if (auto* m = world().FindModule<PhysicsWorld>()) m->MarkDirty();
}

void Collider::OnDestroy() {
    if (auto* m = world().FindModule<PhysicsWorld>()) m->Unregister(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
    return proxy_ && proxy_->owner ? proxy_->owner->body : nullptr;
}

Bounds Collider::bounds() const {
    if (!proxy_ || !proxy_->shape) return {};
    btTransform world;
    if (proxy_->mode == ColliderProxy::Mode::Standalone && proxy_->object) {
        world = proxy_->object->getWorldTransform();
    } else if (proxy_->mode == ColliderProxy::Mode::Child && proxy_->owner && proxy_->owner->rb &&
               proxy_->childIndex >= 0) {
        world = proxy_->owner->rb->getWorldTransform() *
                ChildTransform(*proxy_->owner, proxy_->childIndex);
    } else {
        return {};
    }
    btVector3 mn, mx;
    proxy_->shape->getAabb(world, mn, mx);
    // Bullet pads boxes by the collision margin; the padding is not part of the shape.
    return Bounds::FromMinMax(FromBt(mn), FromBt(mx));
}

}  // namespace zel
