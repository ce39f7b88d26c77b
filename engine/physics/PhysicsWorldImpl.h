// Internal to engine/physics: the physics world's state and the helpers its parts share. The
// parts live along their seams: building and tear-down (PhysicsBuild.cpp), keeping Bullet in step
// with the scene and interpolation (PhysicsSync.cpp), contact events (PhysicsContacts.cpp), ray
// queries (PhysicsQueries.cpp), the broadphase filter (PhysicsFilter.cpp), the module
// (PhysicsWorld.cpp).
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsProxies.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/run/World.h"
#include "engine/scene/GameObject.h"

namespace zel {
namespace physics_internal {

// Contact manifolds and pair algorithms kept ready; beyond these Bullet allocates one by one.
constexpr int kManifoldPool = 256;
constexpr int kAlgorithmPool = 256;

// Solid shapes closer than this count as touching (Bullet keeps points up to its breaking
// threshold, 0.02, and a resting contact hovers around zero).
constexpr float kContactOffset = 0.01f;

inline Pose WorldPose(const Transform& t) {
    return {t.position(), t.rotation()};
}

// A transform broken by a division by zero must not reach Bullet, whose trees cannot hold NaN.
inline bool Finite(const Pose& p) {
    return std::isfinite(p.position.x) && std::isfinite(p.position.y) &&
           std::isfinite(p.position.z) && std::isfinite(p.rotation.x) &&
           std::isfinite(p.rotation.y) && std::isfinite(p.rotation.z) &&
           std::isfinite(p.rotation.w);
}

// The collider behind a contact or hit: compound children are told apart by child index.
inline ColliderProxy* Resolve(const btCollisionObject* o, int childIndex) {
    if (!o) return nullptr;
    if (o->getUserIndex() == kColliderProxy)
        return static_cast<ColliderProxy*>(o->getUserPointer());
    if (o->getUserIndex() == kBodyProxy) {
        auto* bp = static_cast<BodyProxy*>(o->getUserPointer());
        if (bp->children.empty()) return nullptr;
        if (childIndex < 0 || childIndex >= static_cast<int>(bp->children.size())) childIndex = 0;
        return bp->children[static_cast<size_t>(childIndex)];
    }
    return nullptr;
}

inline bool IsDynamic(const ColliderProxy* cp) {
    return cp->owner && !cp->owner->kinematic;
}

inline Vec3 LinearFactor(uint32_t c) {
    return {c & kFreezePositionX ? 0.0f : 1.0f, c & kFreezePositionY ? 0.0f : 1.0f,
            c & kFreezePositionZ ? 0.0f : 1.0f};
}
inline Vec3 AngularFactor(uint32_t c) {
    return {c & kFreezeRotationX ? 0.0f : 1.0f, c & kFreezeRotationY ? 0.0f : 1.0f,
            c & kFreezeRotationZ ? 0.0f : 1.0f};
}

// The nearest active Rigidbody at or above `go`.
inline Rigidbody* NearestBody(GameObject& go) {
    for (Transform* t = &go.transform(); t; t = t->parent())
        for (auto& c : t->gameObject().components())
            if (auto* rb = dynamic_cast<Rigidbody*>(c.get()))
                if (rb->isActiveAndEnabled() && !rb->IsDestroyPending()) return rb;
    return nullptr;
}

inline int Depth(const Transform& t) {
    int d = 0;
    for (const Transform* p = t.parent(); p; p = p->parent()) ++d;
    return d;
}

// The solver's scratch arrays grow to each new high-water mark by exactly what is needed, so a
// busier step than any before allocates. Room for a busy level up front keeps steps allocation
// free (about 300 KB).
class PresizedSolver final : public btSequentialImpulseConstraintSolver {
public:
    PresizedSolver() {
        m_tmpSolverBodyPool.reserve(256);
        m_tmpSolverContactConstraintPool.reserve(512);
        m_tmpSolverNonContactConstraintPool.reserve(256);
        m_tmpSolverContactFrictionConstraintPool.reserve(1024);
        m_orderTmpConstraintPool.reserve(512);
        m_orderNonContactConstraintPool.reserve(256);
        m_orderFrictionConstraintPool.reserve(1024);
        m_tmpConstraintSizesPool.reserve(256);
    }
};

// Bullet keeps the predictive contacts of continuous-collision bodies from one step to the next,
// outside the pair cache, so removing a body leaves them pointing at it. Every step builds them
// anew, so they are let go before anything leaves the simulation.
class DynamicsWorld final : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    void ReleasePredictiveContacts() { releasePredictiveContacts(); }
};

// Whether the simulation still holds a collider where the scene has it. Anything added, switched
// on, reshaped or moved since the last step is not: queries test it where it is now, on the
// side, since syncing Bullet for a query would change what the next step computes.
inline bool Current(const ColliderProxy& cp) {
    using Mode = ColliderProxy::Mode;
    const Collider& c = *cp.collider;
    if (cp.mode != Mode::Standalone && cp.mode != Mode::Child) return false;
    if (c.isTrigger != cp.trigger || !(c.shapeKey() == cp.key) || c.center != cp.center)
        return false;
    const Transform& t = c.transform();
    if (cp.mode == Mode::Standalone)
        return t.version() == cp.version && c.gameObject().layer() == cp.layer;
    const BodyProxy* bp = cp.owner;
    if (!bp || !bp->rb || !bp->body) return false;
    const Transform& bt = bp->body->transform();
    if (bt.version() != bp->CleanVersion()) return false;
    return &t == &bt || t.version() == bp->CleanVersion(cp);
}

inline bool Usable(const ColliderProxy* cp) {
    return cp && cp->collider && cp->collider->isActiveAndEnabled() &&
           !cp->collider->IsDestroyPending();
}

struct Touch {
    uint64_t key = 0;
    ColliderProxy* a = nullptr;  // lower id
    ColliderProxy* b = nullptr;
    bool trigger = false;
    int contactCount = 0;
    Vec3 point[Collision::kMaxContacts];
    Vec3 normalOnB[Collision::kMaxContacts];  // from b towards a
    float separation[Collision::kMaxContacts];
};

struct Event {
    Ref<Collider> a, b;
    Ref<Rigidbody> bodyA, bodyB;
    bool trigger = false;
    Vec3 velocityA{0.0f}, velocityB{0.0f};
    int contactCount = 0;
    Vec3 point[Collision::kMaxContacts];
    Vec3 normalOnB[Collision::kMaxContacts];
    float separation[Collision::kMaxContacts];
};
struct FilterInfo {
    bool valid = false;
    int layer = 0;
    const BodyProxy* owner = nullptr;
    bool dynamic = false;
    bool trigger = false;
};

// Which pairs Bullet looks at: the layer matrix decides; static colliders never meet each other
// (the tower's triggers and walls turn together), parts of one body never meet, and two solids
// of which neither is dynamic have nothing to tell each other.
struct LayerFilter final : btOverlapFilterCallback {
    const ProjectSettings* settings = nullptr;
    const btOverlappingPairCache* cache = nullptr;  // counted against PhysicsWorld::kMaxPairs
    mutable bool overBudget = false;                // reported once per scene
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

}  // namespace physics_internal

using namespace physics_internal;

struct PhysicsWorld::Impl {
    World* world = nullptr;
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<DynamicsWorld> dynamics;
    LayerFilter filter;
    Vec3 gravity{0.0f};  // the project's, taken when the Bullet world is made

    std::vector<std::unique_ptr<ColliderProxy>> colliders;
    std::vector<std::unique_ptr<BodyProxy>> bodies;  // parents before children
    std::vector<std::unique_ptr<JointProxy>> joints;
    std::vector<Collider2D*> colliders2D;
    uint32_t nextId = 1;

    std::vector<Touch> touches;
    std::vector<uint64_t> previous, currentKeys;
    std::vector<Event> events;

    explicit Impl(World& w) : world(&w) {
        filter.settings = &w.settings();
        nodeStack.reserve(64);  // the trees' walk never needs more
        CreateBullet();
    }
    ~Impl() { DestroyAll(); }

    void CreateBullet();

    void DestroyAll();

    // ---- tearing down and building -------------------------------------------------------

    void RemoveJoint(JointProxy& jp);

    // Bullet leaves bodies asleep when what they rest on goes away: wake them first.
    void WakeTouching(const btCollisionObject* o);

    // Drops the object's pairs and, unless it is parked, finds its overlaps again at once
    // through the broadphase trees (with a kept stack: no allocation).
    struct PairAdder final : btDbvt::ICollide {
        btBroadphaseProxy* self = nullptr;
        btOverlappingPairCache* cache = nullptr;
        void Process(const btDbvtNode* leaf) override {
            auto* other = static_cast<btBroadphaseProxy*>(leaf->data);
            if (other != self) cache->addOverlappingPair(self, other);
        }
    };
    btAlignedObjectArray<const btDbvtNode*> nodeStack;

    void RefreshPairs(btCollisionObject* o, bool parked);

    void Park(ColliderProxy& cp);

    void Unpark(ColliderProxy& cp);

    void TearDownBody(BodyProxy& bp);

    void TearDownCollider(ColliderProxy& cp);

    void PlaceStandalone(ColliderProxy& cp, bool initial);

    void BuildStandalone(ColliderProxy& cp);
    void MakeStandaloneObject(ColliderProxy& cp);
    void AddStandalone(ColliderProxy& cp);
    void Prebuild(ColliderProxy& cp);

    void ApplyBodySettings(BodyProxy& bp);

    void BuildBody(BodyProxy& bp);

    bool BuildJoint(JointProxy& jp);

    std::vector<Pose> scratchPoses;

    // ---- keeping Bullet in step with the scene --------------------------------------------

    // Cheap checks made at every step; true when the structure has to be looked at again.
    bool Poll();

    // Where a collider belongs now: nowhere, on its own, or in the compound of `owner`.
    ColliderProxy::Mode WantedMode(ColliderProxy& cp, BodyProxy*& owner);

    void Restructure();

    // Places what the scene moves: static colliders, triggers, kinematic bodies, teleports.
    void Place();

    void PreStep(float dt);

    void WriteBack();

    // ---- interpolation -----------------------------------------------------------------------

    static bool Same(const Pose& a, const Pose& b);

    // Between steps an interpolating body's transform shows its drawn pose, so the frame's
    // readers (cameras in LateUpdate, trails, particles, renderers) all see one smooth path. A
    // kinematic body counts only when MovePosition moved it: one the game moves through its
    // transform already moves every frame. What the game moved itself is left as it stands.
    void ShowInterpolated(float alpha);

    // Before a step: the stepped pose goes back where the drawn one was, exactly as it was, so
    // physics runs the same with interpolation on or off.
    void RestoreStepped();

    // ---- queries ---------------------------------------------------------------------------

    // Colliders the simulation does not hold as they now are, each tested on its own against
    // the ray where it is now. Reads only: the proxy's shape when it still fits, else a
    // temporary one (a collider added this frame; rare).
    struct SideHit {
        ColliderProxy* proxy = nullptr;
        float distance = 0;
        btVector3 normal{0, 0, 0};
    };
    struct SingleRay final : btCollisionWorld::RayResultCallback {
        btVector3 normal{0, 0, 0};
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool inWorld) override {
            if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
            m_closestHitFraction = r.m_hitFraction;
            m_collisionObject = r.m_collisionObject;
            normal = inWorld
                         ? r.m_hitNormalLocal
                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            return r.m_hitFraction;
        }
    };

    void RaycastChanged(const Vec3& origin, const Vec3& dir, float maxDistance, uint32_t layerMask,
                        bool hitTriggers, SideHit& best);

    // ---- contacts --------------------------------------------------------------------------

    void CollectTouches();

    void AddTouch(ColliderProxy* a, ColliderProxy* b, bool trigger);

    // Triggers only see overlaps at the steps, and Bullet's continuous collision ignores them: a
    // fast body with continuous collision is swept along its step so no trigger is jumped over.
    struct TriggerSweep final : btCollisionWorld::ConvexResultCallback {
        Impl* impl = nullptr;
        BodyProxy* body = nullptr;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (o->getUserIndex() != kColliderProxy) return false;
            auto* cp = static_cast<const ColliderProxy*>(o->getUserPointer());
            return cp->mode == ColliderProxy::Mode::Standalone && cp->trigger && cp->collider &&
                   cp->owner != body &&
                   impl->filter.settings->LayersCollide(cp->layer, body->layer);
        }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
            auto* cp = static_cast<ColliderProxy*>(r.m_hitCollisionObject->getUserPointer());
            for (ColliderProxy* c : body->children)
                if (c && c->collider && c->id) impl->AddTouch(c, cp, true);
            return m_closestHitFraction;  // keep collecting
        }
    };

    void SweepFastBodies();

    void MakeEvents();

    static bool Receives(const Component& c, uint32_t bit);

    template <class F>
    static void ForReceivers(GameObject& go, uint32_t bit, F&& f) {
        auto& comps = go.components();
        size_t n = comps.size();
        for (size_t i = 0; i < n && i < comps.size(); ++i) {
            Component* c = comps[i].get();
            if (Receives(*c, bit)) f(*c);
        }
    }

    // The objects that hear about a collider's contacts: its own, and its body's if different.
    template <class F>
    static void ForSides(Collider& self, Rigidbody* body, uint32_t bit, F&& f) {
        GameObject* own = &self.gameObject();
        ForReceivers(*own, bit, f);
        if (body && &body->gameObject() != own) ForReceivers(body->gameObject(), bit, f);
    }

    void Deliver();
};

}  // namespace zel
