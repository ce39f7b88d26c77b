// The broadphase filter: which pairs of collision objects Bullet looks at.
#include "engine/physics/PhysicsWorldImpl.h"

namespace zel {

namespace {

// Proxies of both kinds are reduced to one form, the user index choosing the cast. A null object,
// another index, or a collider in child or parked mode comes back default-constructed.
FilterInfo Info(const btCollisionObject* o) {
    FilterInfo f;
    if (!o) return f;
    if (o->getUserIndex() == kColliderProxy) {
        auto* cp = static_cast<const ColliderProxy*>(o->getUserPointer());
        if (cp->mode != ColliderProxy::Mode::Standalone) return f;
        f = {true, cp->layer, cp->owner, false, cp->trigger};
    } else if (o->getUserIndex() == kBodyProxy) {
        auto* bp = static_cast<const BodyProxy*>(o->getUserPointer());
        f = {true, bp->layer, bp, !bp->kinematic, false};
    }
    return f;
}

}  // namespace

bool LayerFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    FilterInfo a = Info(static_cast<const btCollisionObject*>(p0->m_clientObject));
    FilterInfo b = Info(static_cast<const btCollisionObject*>(p1->m_clientObject));
    if (!a.valid || !b.valid) return false;
    // Two colliders without a body, both static scenery, never need a pair.
    if (!a.owner && !b.owner) return false;
    // Keeps a trigger carried by a body from pairing with that body or its other triggers.
    if (a.owner == b.owner) return false;
    // Solids need at least one non-kinematic body between them; a trigger also pairs with a
    // kinematic one.
    if (!a.trigger && !b.trigger && !a.dynamic && !b.dynamic) return false;
    if (!settings->LayersCollide(a.layer, b.layer)) return false;
    // Tested last, so a pair refused above never raises the warning.
    if (cache && cache->getNumOverlappingPairs() >= PhysicsWorld::kMaxPairs) {
        if (!overBudget)
            Log::Error("physics: more than " + std::to_string(PhysicsWorld::kMaxPairs) +
                       " pairs of colliders touch or nearly touch; further pairs are ignored "
                       "(too many bodies heaped in one place?)");
        overBudget = true;
        return false;
    }
    return true;
}

}  // namespace zel
