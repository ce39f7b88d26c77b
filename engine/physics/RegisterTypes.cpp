/*
 * Enters the physics module's colliders, joints and rigid body into the type registry, each under
 * a text name. The names are string literals, so renaming a class leaves its registered name as it
 * was until the string is changed too, and code that looks types up by name depends on them.
 */
#include "engine/physics/RegisterTypes.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/ConeTwistJoint.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/SpringJoint.h"
#include "engine/scene/TypeRegistry.h"

namespace zel {

void RegisterPhysicsTypes() {
    TypeRegistry& r = TypeRegistry::Get();
    r.Add<BoxCollider>("BoxCollider");
    r.Add<BoxCollider2D>("BoxCollider2D");
    r.Add<CapsuleCollider>("CapsuleCollider");
    r.Add<CircleCollider2D>("CircleCollider2D");
    r.Add<ConeTwistJoint>("ConeTwistJoint");
    r.Add<HingeJoint>("HingeJoint");
    r.Add<MeshCollider>("MeshCollider");
    r.Add<Rigidbody>("Rigidbody");
    r.Add<SphereCollider>("SphereCollider");
    r.Add<SpringJoint>("SpringJoint");
}

}  // namespace zel
