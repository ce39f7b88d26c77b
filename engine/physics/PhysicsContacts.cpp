// Contact events: touches read from Bullet's manifolds after each step, swept triggers for fast
// bodies, and delivery to the components.
#include "engine/physics/PhysicsWorldImpl.h"

namespace zel {

// Turns manifold points into touches, each for one pair of colliders, sorted by key for
// MakeEvents.
void PhysicsWorld::Impl::CollectTouches() {
    touches.clear();
    int n = dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        for (int k = 0; k < m->getNumContacts(); ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            // Resolved for each point, since a compound body can touch with several colliders
            // within one manifold.
            ColliderProxy* a = Resolve(o0, pt.m_index0);
            ColliderProxy* b = Resolve(o1, pt.m_index1);
            if (!a || !b || a == b || !a->collider || !b->collider || !a->id || !b->id) continue;
            bool trigger = a->trigger || b->trigger;
            float d = pt.getDistance();
            // A trigger needs real overlap, so a distance of 0 does not count, while solids touch
            // at a gap of up to kContactOffset.
            if (trigger ? d >= 0 : d > kContactOffset) continue;
            if (!trigger && !IsDynamic(a) && !IsDynamic(b)) continue;
            Vec3 normal = FromBt(pt.m_normalWorldOnB);  // from body1 towards body0
            Vec3 point = FromBt(pt.m_positionWorldOnB);
            // The lower id goes first, so a pair has the same key whichever way Bullet orders it:
            // ids 7 and 3 give 3 in the high half and 7 in the low. The normal flips along and
            // still points from b towards a.
            if (a->id > b->id) {
                std::swap(a, b);
                normal = -normal;
            }
            uint64_t key = (static_cast<uint64_t>(a->id) << 32) | b->id;
            // Compares with the last touch alone, so a key can occur more than once in the list;
            // MakeEvents takes one touch per key.
            if (touches.empty() || touches.back().key != key) {
                Touch t;
                t.key = key;
                t.a = a;
                t.b = b;
                t.trigger = trigger;
                touches.push_back(t);
            }
            Touch& t = touches.back();
            // Points beyond the limit are dropped, but the pair still counts as touching.
            if (t.contactCount < Collision::kMaxContacts) {
                t.point[t.contactCount] = point;
                t.normalOnB[t.contactCount] = normal;
                t.separation[t.contactCount] = d;
                ++t.contactCount;
            }
        }
    }
    SweepFastBodies();
    // Sorted after the sweep, because MakeEvents needs equal keys side by side and ascending keys
    // for its binary search.
    std::sort(touches.begin(), touches.end(),
              [](const Touch& x, const Touch& y) { return x.key < y.key; });
}

// Records a touch without contact points, using the same id order and key as CollectTouches.
void PhysicsWorld::Impl::AddTouch(ColliderProxy* a, ColliderProxy* b, bool trigger) {
    if (a->id > b->id) std::swap(a, b);
    Touch t;
    t.key = (static_cast<uint64_t>(a->id) << 32) | b->id;
    t.a = a;
    t.b = b;
    t.trigger = trigger;
    touches.push_back(t);
}

// Tests the path from the pose before the step to the present one, so a trigger crossed entirely
// within a step can be noticed. It covers dynamic bodies with a single convex shape and continuous
// detection on.
void PhysicsWorld::Impl::SweepFastBodies() {
    for (auto& bpp : bodies) {
        BodyProxy& bp = *bpp;
        if (!bp.rb || bp.kinematic || bp.compound || bp.children.empty()) continue;
        btRigidBody& rb = *bp.rb;
        float threshold = rb.getCcdMotionThreshold();
        if (threshold <= 0) continue;
        const btTransform& to = rb.getWorldTransform();
        // Squared lengths avoid a root: with threshold 0.1, a move of 0.3 gives 0.09 against 0.01
        // and is swept.
        if ((to.getOrigin() - bp.preStep.getOrigin()).length2() <= threshold * threshold) continue;
        auto* convex = dynamic_cast<btConvexShape*>(bp.shape);
        if (!convex) continue;
        TriggerSweep sweep;
        sweep.impl = this;
        sweep.body = &bp;
        dynamics->convexSweepTest(convex, bp.preStep, to, sweep);
    }
}

// Makes an event for a pair that is touching now and was not after the last step. Pairs that go on
// touching are still noted in currentKeys, or they would count as new next time.
void PhysicsWorld::Impl::MakeEvents() {
    events.clear();
    currentKeys.clear();
    for (size_t i = 0; i < touches.size(); ++i) {
        const Touch& t = touches[i];
        if (!currentKeys.empty() && currentKeys.back() == t.key) continue;
        currentKeys.push_back(t.key);
        if (std::binary_search(previous.begin(), previous.end(), t.key)) continue;
        Event e;
        e.a = t.a->collider;
        e.b = t.b->collider;
        e.bodyA = t.a->owner ? t.a->owner->body : nullptr;
        e.bodyB = t.b->owner ? t.b->owner->body : nullptr;
        e.trigger = t.trigger;
        // Uses the stored preVelocity instead of asking the body, whose velocity may already
        // include the collision response. Kinematic and ownerless sides keep the event's default.
        if (t.a->owner && !t.a->owner->kinematic) e.velocityA = t.a->owner->preVelocity;
        if (t.b->owner && !t.b->owner->kinematic) e.velocityB = t.b->owner->preVelocity;
        e.contactCount = t.contactCount;
        for (int k = 0; k < t.contactCount; ++k) {
            e.point[k] = t.point[k];
            e.normalOnB[k] = t.normalOnB[k];
            e.separation[k] = t.separation[k];
        }
        events.push_back(std::move(e));
    }
    // A pair that has parted drops out here, so meeting again raises a new event.
    previous.swap(currentKeys);
}

bool PhysicsWorld::Impl::Receives(const Component& c, uint32_t bit) {
    return (c.callbackMask() & bit) && c.enabled() && !c.IsDestroyPending() &&
           c.gameObject().activeInHierarchy();
}

// Runs component callbacks, which may destroy or disable either side. The references are therefore
// read again between calls instead of trusting pointers taken earlier.
void PhysicsWorld::Impl::Deliver() {
    for (size_t i = 0; i < events.size(); ++i) {
        // Earlier callbacks may have switched either side off or destroyed it.
        Event& e = events[i];
        Collider* a = e.a.get();
        Collider* b = e.b.get();
        if (!a || !b) continue;
        if (e.trigger) {
            ForSides(*a, e.bodyA.get(), kCbTriggerEnter, [&](Component& c) {
                if (Collider* other = e.b.get()) c.OnTriggerEnter(*other);
            });
            if (!e.a.get() || !e.b.get()) continue;
            ForSides(*b, e.bodyB.get(), kCbTriggerEnter, [&](Component& c) {
                if (Collider* other = e.a.get()) c.OnTriggerEnter(*other);
            });
            continue;
        }
        Collision col;
        // Fills col as seen from one side and returns false once either collider is gone. The
        // velocity is the other side's minus its own: if A falls at -5 onto a resting B, A gets +5
        // and B gets -5. Normals point towards the receiver.
        auto fill = [&](bool forA) {
            Collider* self = (forA ? e.a : e.b).get();
            Collider* other = (forA ? e.b : e.a).get();
            if (!self || !other) return false;
            col.collider = other;
            col.rigidbody = (forA ? e.bodyB : e.bodyA).get();
            col.gameObject = &other->gameObject();
            col.transform = &other->transform();
            col.relativeVelocity = forA ? e.velocityB - e.velocityA : e.velocityA - e.velocityB;
            col.contactCount = e.contactCount;
            for (int k = 0; k < e.contactCount; ++k) {
                ContactPoint& cp = col.contacts[k];
                cp.point = e.point[k];
                cp.normal = forA ? e.normalOnB[k] : -e.normalOnB[k];
                cp.separation = e.separation[k];
                cp.thisCollider = self;
                cp.otherCollider = other;
            }
            return true;
        };
        if (fill(true))
            ForSides(*a, e.bodyA.get(), kCbCollisionEnter, [&](Component& c) {
                // Filled again for each receiver, since the callback before it may have removed a
                // collider or changed col.
                if (fill(true)) c.OnCollisionEnter(col);
            });
        if (!e.a.get() || !e.b.get()) continue;
        if (fill(false))
            ForSides(*e.b.get(), e.bodyB.get(), kCbCollisionEnter, [&](Component& c) {
                if (fill(false)) c.OnCollisionEnter(col);
            });
    }
    events.clear();
}

}  // namespace zel
