// Collider2D: registration with the physics world for ray intersection.
#include "engine/physics/Collider2D.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/run/World.h"
#include "engine/scene/GameObject.h"

namespace zel {

void Collider2D::OnEnable() {
    world().Module<PhysicsWorld>().Register(*this);
}

void Collider2D::OnDestroy() {
    if (auto* m = world().FindModule<PhysicsWorld>()) m->Unregister(*this);
}

}  // namespace zel
