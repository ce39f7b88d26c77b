// Ray casts that read the simulation without changing it, and the 2D ray intersection.
#include "engine/physics/PhysicsWorldImpl.h"

namespace zel {

// Second pass of Raycast, for usable colliders whose simulated state is out of date. It tests each
// one as its component stands now and replaces best just when the new hit is strictly nearer.
void PhysicsWorld::Impl::RaycastChanged(const Vec3& origin, const Vec3& dir, float maxDistance,
                                        uint32_t layerMask, bool hitTriggers, SideHit& best) {
    for (auto& cpp : colliders) {
        ColliderProxy& cp = *cpp;
        if (!Usable(&cp) || Current(cp)) continue;
        Collider& c = *cp.collider;
        // Layer and trigger flag come from the component, since the proxy's copies may be stale.
        // Layer 3 passes a mask of 8, because 8 >> 3 leaves bit 0 set.
        if (!((layerMask >> c.gameObject().layer()) & 1u) || (!hitTriggers && c.isTrigger))
            continue;
        const Transform& t = c.transform();
        Vec3 scale = t.lossyScale();
        std::unique_ptr<btCollisionShape> temporary;
        btCollisionShape* shape = cp.shape.get();
        // The proxy's shape serves only while key and scale still match. Otherwise a temporary one
        // is built and freed at the end of this iteration, leaving the proxy untouched.
        if (!shape || !(cp.key == c.shapeKey()) || cp.scale != scale) {
            temporary.reset(c.BuildShape(scale));
            shape = temporary.get();
        }
        // The centre is scaled before the rotation applies: centre (1,0,0) under scale (2,1,1)
        // lies 2 units along the local x axis.
        Pose p = Mul(WorldPose(t), Offset(c.center * scale));
        if (!shape || !Finite(p)) continue;
        btTransform pose = ToBt(p);
        // The ray ends just past this collider's far side: the fraction keeps its precision.
        btVector3 mn, mx;
        shape->getAabb(pose, mn, mx);
        float reach = 0;
        // The bits of i pick min or max per axis: i = 5 takes max x, min y, max z.
        for (int i = 0; i < 8; ++i) {
            Vec3 corner((i & 1) ? mx.x() : mn.x(), (i & 2) ? mx.y() : mn.y(),
                        (i & 4) ? mx.z() : mn.z());
            reach = std::max(reach, glm::length(corner - origin));
        }
        float length = std::min({maxDistance, reach + 1.0f});
        // A hit already found shortens the ray, so nothing behind it is searched.
        if (best.proxy) length = std::min(length, best.distance);
        // Written as a negation so that NaN is rejected too.
        if (!(length > 0) || !std::isfinite(length)) continue;
        btCollisionObject probe;
        probe.setCollisionShape(shape);
        probe.setWorldTransform(pose);
        SingleRay ray;
        btCollisionWorld::rayTestSingle(
            btTransform(btQuaternion::getIdentity(), ToBt(origin)),
            btTransform(btQuaternion::getIdentity(), ToBt(origin + dir * length)), &probe, shape,
            pose, ray);
        if (!ray.m_collisionObject) continue;
        float d = ray.m_closestHitFraction * length;
        if (best.proxy && d >= best.distance) continue;
        best = {&cp, d, ray.normal};
    }
}

// ---- queries -----------------------------------------------------------------------------

namespace {

struct ClosestRay final : btCollisionWorld::RayResultCallback {
    uint32_t layerMask = 0;
    bool hitTriggers = true;
    ColliderProxy* hit = nullptr;
    btVector3 normal{0, 0, 0};

    // A body is screened once, by its own layer, for all its child colliders. It needs no trigger
    // test because WantedMode keeps triggers standalone.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o->getUserIndex() == kColliderProxy) {
            auto* cp = static_cast<const ColliderProxy*>(o->getUserPointer());
            return Usable(cp) && ((layerMask >> cp->layer) & 1u) && (hitTriggers || !cp->trigger);
        }
        if (o->getUserIndex() == kBodyProxy) {
            auto* bp = static_cast<const BodyProxy*>(o->getUserPointer());
            return bp->body && ((layerMask >> bp->layer) & 1u);
        }
        return false;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        // For a compound shape Bullet reports the child index in m_triangleIndex; Resolve turns
        // object and index into the collider.
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderProxy* cp = Resolve(r.m_collisionObject, child);
        // Switched off or moved since the last step: the side pass has it where it is now.
        if (!Usable(cp) || !Current(*cp) || r.m_hitFraction > m_closestHitFraction)
            return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        hit = cp;
        // A normal given in the object's frame is rotated into world space before it is stored.
        normal = normalInWorld
                     ? r.m_hitNormalLocal
                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
};

}  // namespace

// Casts through the simulation first, then lets RaycastChanged look for something nearer among
// changed colliders. The hit is written only when true is returned.
bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                           float maxDistance, uint32_t layerMask, QueryTriggers triggers) {
    float len = glm::length(direction);
    if (!(len > 0) || !(maxDistance > 0)) return false;
    // With a unit direction, distances are in world units however long the caller's vector was.
    Vec3 dir = direction / len;
    // Nothing is synced or moved here: the simulation's state stays what the last step left,
    // so a run with queries steps exactly like one without.
    // An unlimited ray ends just past the farthest corner of everything in the world, so the
    // hit fraction keeps its precision.
    btVector3 mn, mx;
    impl_->broadphase->getBroadphaseAabb(mn, mx);
    float reach = 0;
    for (int i = 0; i < 8; ++i) {
        Vec3 corner((i & 1) ? mx.x() : mn.x(), (i & 2) ? mx.y() : mn.y(),
                    (i & 4) ? mx.z() : mn.z());
        reach = std::max(reach, glm::length(corner - origin));
    }
    // With reach 40, an unlimited ray is cut to 41 units, while a maxDistance of 10 stays 10.
    float length = std::min(maxDistance, reach + 1.0f);
    if (!std::isfinite(length)) return false;
    ClosestRay cb;
    cb.layerMask = layerMask;
    cb.hitTriggers = triggers == QueryTriggers::Collide ||
                     (triggers == QueryTriggers::UseGlobal && queriesHitTriggers);
    impl_->dynamics->rayTest(ToBt(origin), ToBt(origin + dir * length), cb);
    Impl::SideHit best;
    // The fraction is relative to the shortened ray: 0.25 of 40 units is a distance of 10.
    if (cb.hit) best = {cb.hit, cb.m_closestHitFraction * length, cb.normal};
    ColliderProxy* fromWorld = cb.hit;
    // Takes the caller's maxDistance, not the shortened length, because a moved collider may now
    // lie outside the bounds the broadphase still holds.
    impl_->RaycastChanged(origin, dir, maxDistance, layerMask, cb.hitTriggers, best);
    if (!best.proxy) return false;
    Collider* c = best.proxy->collider;
    hit.collider = c;
    // The owner recorded in the proxy is used just for a hit from the simulation. For a changed
    // collider it may be outdated, so the hierarchy is searched instead.
    hit.rigidbody = best.proxy == fromWorld && best.proxy->owner ? best.proxy->owner->body
                                                                 : NearestBody(c->gameObject());
    hit.distance = best.distance;
    hit.point = origin + dir * hit.distance;
    hit.normal = glm::normalize(FromBt(best.normal));
    return true;
}

// Intersects the ray with the plane of constant z through each collider's position, then asks the
// collider whether it contains that point.
bool PhysicsWorld::RayIntersection2D(const Vec3& origin, const Vec3& direction, RaycastHit2D& hit,
                                     float maxDistance, uint32_t layerMask) const {
    float len = glm::length(direction);
    if (!(len > 0)) return false;
    Vec3 dir = direction / len;
    if (std::fabs(dir.z) < 1e-8f) return false;  // the ray runs along the plane
    bool found = false;
    float best = maxDistance;
    for (Collider2D* c : impl_->colliders2D) {
        if (!c->isActiveAndEnabled() || c->IsDestroyPending()) continue;
        if (!((layerMask >> c->gameObject().layer()) & 1u)) continue;
        const Transform& t = c->transform();
        Vec3 pos = t.position();
        // From z = -10 with dir.z = 0.5, a collider at z = 0 is met at d = 20. A negative d lies
        // behind the origin.
        float d = (pos.z - origin.z) / dir.z;
        // Equal distances pass, so a hit exactly at maxDistance counts and the later collider in
        // the list wins a tie.
        if (d < 0 || d > best) continue;
        Vec3 p = origin + dir * d;
        // The conjugate of a unit quaternion undoes the rotation. Scale is not divided out here
        // but handed to ContainsLocal separately.
        Vec3 local = glm::conjugate(t.rotation()) * (p - pos);
        Vec3 s = t.lossyScale();
        if (!c->ContainsLocal(Vec2(local.x, local.y), Vec2(s.x, s.y))) continue;
        found = true;
        best = d;
        hit.collider = c;
        hit.point = p;
        hit.distance = d;
    }
    return found;
}

namespace Physics {

bool Raycast(World& world, const Vec3& origin, const Vec3& direction, RaycastHit& hit,
             float maxDistance, uint32_t layerMask, QueryTriggers triggers) {
    return world.Module<PhysicsWorld>().Raycast(origin, direction, hit, maxDistance, layerMask,
                                                triggers);
}

// When this returns false, hit keeps whatever the caller had in it.
bool GetRayIntersection(World& world, const Vec3& origin, const Vec3& direction, RaycastHit2D& hit,
                        float maxDistance, uint32_t layerMask) {
    return world.Module<PhysicsWorld>().RayIntersection2D(origin, direction, hit, maxDistance,
                                                          layerMask);
}

}  // namespace Physics

}  // namespace zel
