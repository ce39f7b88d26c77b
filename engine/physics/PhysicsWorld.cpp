// The Bullet simulation behind the physics components: keeping Bullet's objects in step with the
// scene, the fixed step with our own drag, contact events from the manifolds, and ray queries.
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsProxies.h"
#include "engine/run/World.h"
#include "engine/scene/GameObject.h"

namespace zel {
namespace {

// Contact manifolds and pair algorithms kept ready; beyond these Bullet allocates one by one.
constexpr int kManifoldPool = 256;
constexpr int kAlgorithmPool = 256;

// Solid shapes closer than this count as touching (Bullet keeps points up to its breaking
// threshold, 0.02, and a resting contact hovers around zero).
constexpr float kContactOffset = 0.01f;

Pose WorldPose(const Transform& t) {
    return {t.position(), t.rotation()};
}

// A transform broken by a division by zero must not reach Bullet, whose trees cannot hold NaN.
bool Finite(const Pose& p) {
    return std::isfinite(p.position.x) && std::isfinite(p.position.y) &&
           std::isfinite(p.position.z) && std::isfinite(p.rotation.x) &&
           std::isfinite(p.rotation.y) && std::isfinite(p.rotation.z) &&
           std::isfinite(p.rotation.w);
}

struct FilterInfo {
    bool valid = false;
    int layer = 0;
    const BodyProxy* owner = nullptr;
    bool dynamic = false;
    bool trigger = false;
};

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

// Which pairs Bullet looks at: the layer matrix decides; static colliders never meet each other
// (the tower's triggers and walls turn together), parts of one body never meet, and two solids
// of which neither is dynamic have nothing to tell each other.
struct LayerFilter final : btOverlapFilterCallback {
    const ProjectSettings* settings = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        FilterInfo a = Info(static_cast<const btCollisionObject*>(p0->m_clientObject));
        FilterInfo b = Info(static_cast<const btCollisionObject*>(p1->m_clientObject));
        if (!a.valid || !b.valid) return false;
        if (!a.owner && !b.owner) return false;
        if (a.owner == b.owner) return false;
        if (!a.trigger && !b.trigger && !a.dynamic && !b.dynamic) return false;
        return settings->LayersCollide(a.layer, b.layer);
    }
};

// The collider behind a contact or hit: compound children are told apart by child index.
ColliderProxy* Resolve(const btCollisionObject* o, int childIndex) {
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

bool IsDynamic(const ColliderProxy* cp) {
    return cp->owner && !cp->owner->kinematic;
}

Vec3 LinearFactor(uint32_t c) {
    return {c & kFreezePositionX ? 0.0f : 1.0f, c & kFreezePositionY ? 0.0f : 1.0f,
            c & kFreezePositionZ ? 0.0f : 1.0f};
}
Vec3 AngularFactor(uint32_t c) {
    return {c & kFreezeRotationX ? 0.0f : 1.0f, c & kFreezeRotationY ? 0.0f : 1.0f,
            c & kFreezeRotationZ ? 0.0f : 1.0f};
}

// The nearest active Rigidbody at or above `go`.
Rigidbody* NearestBody(GameObject& go) {
    for (Transform* t = &go.transform(); t; t = t->parent())
        for (auto& c : t->gameObject().components())
            if (auto* rb = dynamic_cast<Rigidbody*>(c.get()))
                if (rb->isActiveAndEnabled() && !rb->IsDestroyPending()) return rb;
    return nullptr;
}

int Depth(const Transform& t) {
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
bool Current(const ColliderProxy& cp) {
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

bool Usable(const ColliderProxy* cp) {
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

}  // namespace

struct PhysicsWorld::Impl {
    World* world = nullptr;
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<DynamicsWorld> dynamics;
    LayerFilter filter;
    Vec3 gravity{0.0f, -9.81f, 0.0f};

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

    void CreateBullet() {
        // Pools sized for a game scene (a ragdoll, trampolines and a tower's obstacles touch a
        // few dozen pairs at once); Bullet's defaults clear 4 MiB at every world creation, and
        // a pool that runs out only falls back to the heap.
        btDefaultCollisionConstructionInfo pools;
        pools.m_defaultMaxPersistentManifoldPoolSize = kManifoldPool;
        pools.m_defaultMaxCollisionAlgorithmPoolSize = kAlgorithmPool;
        config = std::make_unique<btDefaultCollisionConfiguration>(pools);
        dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
        // Kinematic statics meeting each other is expected here; no console warning for it.
        dispatcher->setDispatcherFlags(dispatcher->getDispatcherFlags() |
                                       btCollisionDispatcher::CD_STATIC_STATIC_REPORTED);
        broadphase = std::make_unique<btDbvtBroadphase>();
        broadphase->getOverlappingPairCache()->setOverlapFilterCallback(&filter);
        solver = std::make_unique<PresizedSolver>();
        dynamics = std::make_unique<DynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                   config.get());
        gravity = world->settings().gravity;
        dynamics->setGravity(ToBt(gravity));
        previous.clear();
    }

    void DestroyAll() {
        for (auto& j : joints) RemoveJoint(*j);
        for (auto& b : bodies) TearDownBody(*b);
        for (auto& c : colliders) TearDownCollider(*c);
        for (auto& c : colliders)
            if (c->collider) c->collider->proxy_ = nullptr;
        for (auto& b : bodies)
            if (b->body) b->body->proxy_ = nullptr;
        for (auto& j : joints)
            if (j->joint) j->joint->proxy_ = nullptr;
        for (auto* c : colliders2D) c->registered_ = false;
        joints.clear();
        bodies.clear();
        colliders.clear();
        colliders2D.clear();
    }

    // ---- tearing down and building -------------------------------------------------------

    void RemoveJoint(JointProxy& jp) {
        if (!jp.constraint) return;
        dynamics->removeConstraint(jp.constraint.get());
        jp.constraint.reset();
        jp.a = jp.b = nullptr;
    }

    // Bullet leaves bodies asleep when what they rest on goes away: wake them first.
    void WakeTouching(const btCollisionObject* o) {
        if (!o->hasContactResponse()) return;  // a trigger holds nothing up
        int n = dispatcher->getNumManifolds();
        for (int i = 0; i < n; ++i) {
            btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
            const btCollisionObject* other = m->getBody0() == o   ? m->getBody1()
                                             : m->getBody1() == o ? m->getBody0()
                                                                  : nullptr;
            if (other && !other->isStaticOrKinematicObject())
                const_cast<btCollisionObject*>(other)->activate(true);
        }
    }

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

    void RefreshPairs(btCollisionObject* o, bool parked) {
        btBroadphaseProxy* proxy = o->getBroadphaseHandle();
        if (!proxy) return;
        WakeTouching(o);
        btOverlappingPairCache* cache = broadphase->getOverlappingPairCache();
        cache->removeOverlappingPairsContainingProxy(proxy, dispatcher.get());
        if (parked) return;
        dynamics->updateSingleAabb(o);
        PairAdder adder;
        adder.self = proxy;
        adder.cache = cache;
        btDbvtVolume volume = btDbvtVolume::FromMM(proxy->m_aabbMin, proxy->m_aabbMax);
        for (btDbvt& tree : broadphase->m_sets)
            tree.collideTVNoStackAlloc(tree.m_root, volume, nodeStack, adder);
    }

    void Park(ColliderProxy& cp) {
        if (cp.mode == ColliderProxy::Mode::Parked) return;
        cp.mode = ColliderProxy::Mode::Parked;
        cp.id = 0;
        RefreshPairs(cp.object.get(), true);
    }

    void Unpark(ColliderProxy& cp) {
        cp.mode = ColliderProxy::Mode::Standalone;
        cp.id = nextId++;
        cp.layer = cp.collider->gameObject().layer();
        PlaceStandalone(cp, true);
        RefreshPairs(cp.object.get(), false);
    }

    void TearDownBody(BodyProxy& bp) {
        if (!bp.rb) return;
        dynamics->ReleasePredictiveContacts();
        WakeTouching(bp.rb.get());
        for (auto& j : joints)
            if (j->constraint && (j->a == bp.rb.get() || j->b == bp.rb.get())) RemoveJoint(*j);
        if (bp.body && !bp.kinematic) {
            // Kept while out of the simulation, so a body switched back on goes on moving.
            bp.body->velocity_ = FromBt(bp.rb->getLinearVelocity());
            bp.body->angularVelocity_ = FromBt(bp.rb->getAngularVelocity());
        }
        dynamics->removeRigidBody(bp.rb.get());
        bp.rb.reset();
        bp.motion.reset();
        bp.compound.reset();
        bp.shape = nullptr;
        for (ColliderProxy* c : bp.children)
            if (c) c->childIndex = -1;
        bp.children.clear();
        bp.rebuild = true;
        bp.drawn = false;
    }

    void TearDownCollider(ColliderProxy& cp) {
        if (cp.object) dynamics->ReleasePredictiveContacts();
        if (cp.mode == ColliderProxy::Mode::Child && cp.owner) {
            // The body's compound still holds the shape until it is rebuilt this sync.
            cp.owner->rebuild = true;
            auto& ch = cp.owner->children;
            for (auto*& c : ch)
                if (c == &cp) c = nullptr;
        }
        if (cp.object) {
            WakeTouching(cp.object.get());
            if (auto* rb = btRigidBody::upcast(cp.object.get()))
                dynamics->removeRigidBody(rb);
            else
                dynamics->removeCollisionObject(cp.object.get());
        }
        cp.object.reset();
        cp.motion.reset();
        cp.mode = ColliderProxy::Mode::None;
        cp.owner = nullptr;
        cp.id = 0;
        cp.childIndex = -1;
        // The shape goes last: a compound may still point at it until its body is rebuilt.
    }

    void PlaceStandalone(ColliderProxy& cp, bool initial) {
        Transform& t = cp.collider->transform();
        cp.version = t.version();
        Pose p = Mul(WorldPose(t), Offset(cp.center * cp.scale));
        if (!Finite(p)) {
            if (!initial) return;
            p = Pose{};
        }
        btTransform bt = ToBt(p);
        if (cp.motion) cp.motion->setWorldTransform(bt);
        cp.object->setWorldTransform(bt);
        if (!initial) cp.object->activate(true);
        // A static solid keeps its last pose as the interpolation pose: Bullet derives the
        // velocity of the move from the two.
        if (initial || !cp.motion) cp.object->setInterpolationWorldTransform(bt);
    }

    void BuildStandalone(ColliderProxy& cp) {
        Collider& c = *cp.collider;
        cp.layer = c.gameObject().layer();
        cp.mode = ColliderProxy::Mode::Standalone;
        cp.id = nextId++;
        if (cp.trigger) {
            auto obj = std::make_unique<btCollisionObject>();
            obj->setCollisionShape(cp.shape.get());
            obj->setCollisionFlags(obj->getCollisionFlags() |
                                   btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                   btCollisionObject::CF_KINEMATIC_OBJECT);
            cp.object = std::move(obj);
        } else {
            // A static collider is a kinematic body: it follows its transform, and Bullet gives
            // it the velocity of that motion (a turning tower carries what rests on it).
            cp.motion = std::make_unique<btDefaultMotionState>();
            btRigidBody::btRigidBodyConstructionInfo ci(0, cp.motion.get(), cp.shape.get());
            ci.m_friction = 0.6f;
            auto rb = std::make_unique<btRigidBody>(ci);
            rb->setCollisionFlags(rb->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            cp.object = std::move(rb);
        }
        // Triggers stay awake so a body resting inside one is still seen; a static solid may
        // sleep while it does not move, or nothing resting on it could ever sleep.
        if (cp.trigger) cp.object->forceActivationState(DISABLE_DEACTIVATION);
        cp.object->setUserIndex(kColliderProxy);
        cp.object->setUserPointer(&cp);
        PlaceStandalone(cp, true);
        if (auto* rb = btRigidBody::upcast(cp.object.get()))
            dynamics->addRigidBody(rb, 1, -1);
        else
            dynamics->addCollisionObject(cp.object.get(), 1, -1);
    }

    void ApplyBodySettings(BodyProxy& bp) {
        Rigidbody& r = *bp.body;
        btRigidBody& rb = *bp.rb;
        bp.useGravity = r.useGravity;
        bp.constraints = r.constraints;
        bp.ccd = r.collisionDetectionMode;
        if (!bp.kinematic) {
            bp.mass = std::max(r.mass, 1e-4f);
            btVector3 inertia(0, 0, 0);
            if (!bp.compound)
                bp.shape->calculateLocalInertia(bp.mass, inertia);
            else if (bp.compound->getNumChildShapes() == 1 &&
                     bp.compound->getChildTransform(0).getBasis() == btMatrix3x3::getIdentity())
                bp.compound->getChildShape(0)->calculateLocalInertia(bp.mass, inertia);
            else if (bp.compound->getNumChildShapes() > 0)
                bp.compound->calculateLocalInertia(bp.mass, inertia);
            else
                inertia = btVector3(1, 1, 1) * (0.1f * bp.mass);
            rb.setMassProps(bp.mass, inertia);
            rb.updateInertiaTensor();
        }
        int flags = rb.getFlags();
        if (r.useGravity) {
            rb.setFlags(flags & ~BT_DISABLE_WORLD_GRAVITY);
            rb.setGravity(ToBt(gravity));
        } else {
            rb.setFlags(flags | BT_DISABLE_WORLD_GRAVITY);
            rb.setGravity(btVector3(0, 0, 0));
        }
        rb.setLinearFactor(ToBt(LinearFactor(r.constraints)));
        rb.setAngularFactor(ToBt(AngularFactor(r.constraints)));
        if (r.collisionDetectionMode != CollisionDetectionMode::Discrete && !bp.children.empty()) {
            btVector3 mn, mx;
            bp.shape->getAabb(btTransform::getIdentity(), mn, mx);
            btVector3 ext = mx - mn;
            float e = std::min({ext.x(), ext.y(), ext.z()});
            rb.setCcdMotionThreshold(e * 0.5f);
            rb.setCcdSweptSphereRadius(e * 0.4f);
        } else {
            rb.setCcdMotionThreshold(0);
            rb.setCcdSweptSphereRadius(0);
        }
    }

    void BuildBody(BodyProxy& bp) {
        Rigidbody& r = *bp.body;
        Transform& t = r.transform();
        Pose objPose = WorldPose(t);
        if (!Finite(objPose)) objPose = Pose{};
        Pose invObj = Inverse(objPose);
        bp.children.clear();
        for (auto& c : colliders)
            if (c->collider && c->mode == ColliderProxy::Mode::Child && c->owner == &bp)
                bp.children.push_back(c.get());
        // Local poses of the shapes, and the centre of mass between them weighted by volume.
        std::vector<Pose>& locals = scratchPoses;
        locals.clear();
        Vec3 com(0.0f);
        float weight = 0;
        for (ColliderProxy* c : bp.children) {
            Pose p =
                Mul(invObj, Mul(WorldPose(c->collider->transform()), Offset(c->center * c->scale)));
            locals.push_back(p);
            btVector3 mn, mx;
            c->shape->getAabb(btTransform::getIdentity(), mn, mx);
            btVector3 e = mx - mn;
            float w = std::max(e.x() * e.y() * e.z(), 1e-6f);
            com += p.position * w;
            weight += w;
        }
        bp.com = weight > 0 ? com / weight : Vec3(0.0f);
        bool direct =
            bp.children.size() == 1 && &bp.children[0]->collider->gameObject() == &r.gameObject();
        if (direct) {
            // The centre of mass sits on the collider's centre: the shape needs no offset.
            bp.com = bp.children[0]->center * bp.children[0]->scale;
            bp.shape = bp.children[0]->shape.get();
        } else {
            bp.compound =
                std::make_unique<btCompoundShape>(true, static_cast<int>(bp.children.size()));
            bp.shape = bp.compound.get();
        }
        for (size_t i = 0; i < bp.children.size(); ++i) {
            ColliderProxy* c = bp.children[i];
            if (bp.compound) {
                Pose local = locals[i];
                local.position -= bp.com;
                bp.compound->addChildShape(ToBt(local), c->shape.get());
            }
            c->childIndex = static_cast<int>(i);
            if (c->id == 0) c->id = nextId++;
            c->version = c->collider->transform().version();
        }
        bp.kinematic = r.isKinematic;
        bp.layer = r.gameObject().layer();
        btTransform start = ToBt(Mul(objPose, Offset(bp.com)));
        bp.motion = std::make_unique<btDefaultMotionState>(start);
        btRigidBody::btRigidBodyConstructionInfo ci(bp.kinematic ? 0.0f : std::max(r.mass, 1e-4f),
                                                    bp.motion.get(), bp.shape);
        ci.m_friction = 0.6f;
        ci.m_linearDamping = 0;  // drag is ours, applied before each step
        ci.m_angularDamping = 0;
        bp.rb = std::make_unique<btRigidBody>(ci);
        btRigidBody& rb = *bp.rb;
        // Bullet's default (0.8 units/s) would put a slow spring to sleep away from its rest.
        rb.setSleepingThresholds(0.1f, 0.15f);
        rb.setUserIndex(kBodyProxy);
        rb.setUserPointer(&bp);
        if (bp.kinematic) {
            rb.setCollisionFlags(rb.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        }
        ApplyBodySettings(bp);
        if (!bp.kinematic) {
            Vec3 lf = LinearFactor(r.constraints), af = AngularFactor(r.constraints);
            rb.setLinearVelocity(ToBt(r.velocity_ * lf));
            rb.setAngularVelocity(ToBt(r.angularVelocity_ * af));
            if (r.pendingForce_ != Vec3(0.0f)) rb.applyCentralForce(ToBt(r.pendingForce_));
            if (r.pendingTorque_ != Vec3(0.0f)) rb.applyTorque(ToBt(r.pendingTorque_));
        }
        r.pendingForce_ = r.pendingTorque_ = Vec3(0.0f);
        r.previous_ = r.current_ = objPose;
        r.hasPoses_ = true;
        r.teleport_ = false;
        bp.version = t.version();
        bp.depth = Depth(t);
        bp.rebuild = false;
        dynamics->addRigidBody(&rb, 1, -1);
    }

    bool BuildJoint(JointProxy& jp) {
        Joint& j = *jp.joint;
        Rigidbody* own = j.GetComponent<Rigidbody>();
        if (!own || !own->proxy_ || !own->proxy_->rb) return false;
        Rigidbody* other = j.connectedBody.get();
        BodyProxy* ob = other ? other->proxy_ : nullptr;
        if (other && (!ob || !ob->rb)) return false;
        btRigidBody* a = own->proxy_->rb.get();
        btRigidBody* b = ob ? ob->rb.get() : nullptr;
        if (jp.constraint && jp.a == a && jp.b == b) return true;
        RemoveJoint(jp);
        if (!j.captured_) j.CaptureFrames();
        btTransform fa = ToBt(Mul(Offset(-own->proxy_->com), {j.framePosA_, j.frameRotA_}));
        btTransform fb = ob ? ToBt(Mul(Offset(-ob->com), {j.framePosB_, j.frameRotB_}))
                            : ToBt(Pose{j.framePosB_, j.frameRotB_});
        jp.constraint.reset(j.Build(*a, b, fa, fb));
        if (!jp.constraint) return false;
        jp.a = a;
        jp.b = b;
        dynamics->addConstraint(jp.constraint.get(), !j.enableCollision);
        return true;
    }

    std::vector<Pose> scratchPoses;

    // ---- keeping Bullet in step with the scene --------------------------------------------

    // Cheap checks made at every step; true when the structure has to be looked at again.
    bool Poll() {
        bool structural = false;
        for (auto& cpp : colliders) {
            ColliderProxy& cp = *cpp;
            Collider* c = cp.collider;
            if (!c) {
                structural = true;
                continue;
            }
            bool active = c->isActiveAndEnabled() && !c->IsDestroyPending();
            bool inWorld =
                cp.mode == ColliderProxy::Mode::Standalone || cp.mode == ColliderProxy::Mode::Child;
            if (active != inWorld) {
                structural = true;
                continue;
            }
            if (!active) continue;
            if (c->isTrigger != cp.trigger || !(c->shapeKey() == cp.key) || c->center != cp.center)
                structural = true;
            Transform& t = c->transform();
            if (t.version() != cp.version && t.lossyScale() != cp.scale) structural = true;
            if (t.parent() != cp.parent) structural = true;
            if (cp.mode == ColliderProxy::Mode::Standalone && c->gameObject().layer() != cp.layer) {
                // A new filter only applies to pairs found from now on: find them again.
                cp.layer = c->gameObject().layer();
                RefreshPairs(cp.object.get(), false);
            }
        }
        for (auto& bpp : bodies) {
            BodyProxy& bp = *bpp;
            Rigidbody* r = bp.body;
            if (!r) {
                structural = true;
                continue;
            }
            bool active = r->isActiveAndEnabled() && !r->IsDestroyPending();
            if (active != (bp.rb != nullptr)) {
                structural = true;
                continue;
            }
            if (!active) continue;
            if (r->isKinematic != bp.kinematic) {
                bp.rebuild = true;
                structural = true;
                continue;
            }
            if (r->mass != bp.mass && !bp.kinematic)
                ApplyBodySettings(bp);
            else if (r->useGravity != bp.useGravity || r->constraints != bp.constraints ||
                     r->collisionDetectionMode != bp.ccd)
                ApplyBodySettings(bp);
            if (r->gameObject().layer() != bp.layer) {
                bp.layer = r->gameObject().layer();
                bp.rb->activate(true);
                RefreshPairs(bp.rb.get(), false);
            }
        }
        for (auto& jp : joints) {
            if (!jp->joint) {
                structural = true;
                continue;
            }
            bool want = jp->joint->isActiveAndEnabled() && !jp->joint->IsDestroyPending();
            if (want ? !jp->constraint && !jp->waiting : jp->constraint != nullptr)
                structural = true;
        }
        return structural;
    }

    // Where a collider belongs now: nowhere, on its own, or in the compound of `owner`.
    ColliderProxy::Mode WantedMode(ColliderProxy& cp, BodyProxy*& owner) {
        using Mode = ColliderProxy::Mode;
        Collider* c = cp.collider;
        owner = nullptr;
        if (!c || !c->isActiveAndEnabled() || c->IsDestroyPending()) return Mode::None;
        Rigidbody* rb = NearestBody(c->gameObject());
        owner = rb ? rb->proxy_ : nullptr;
        if (c->isTrigger || !owner) return Mode::Standalone;
        if (c->canBeDynamic()) return Mode::Child;
        if (!cp.warnedStatic)
            Log::Warning("physics: the triangle mesh collider on '" + c->gameObject().name +
                         "' cannot move with a body; it stays static");
        cp.warnedStatic = true;
        owner = nullptr;
        return Mode::Standalone;
    }

    void Restructure() {
        // Joints of vanished components first: they point at bodies.
        for (auto& jp : joints)
            if (!jp->joint || !jp->joint->isActiveAndEnabled() || jp->joint->IsDestroyPending())
                RemoveJoint(*jp);
        std::erase_if(joints, [](const std::unique_ptr<JointProxy>& j) { return !j->joint; });

        // Bodies that are gone or switched off leave the simulation.
        for (auto& bp : bodies) {
            bool active =
                bp->body && bp->body->isActiveAndEnabled() && !bp->body->IsDestroyPending();
            if (!active || bp->rebuild) TearDownBody(*bp);
            if (!active) bp->rebuild = true;
        }

        // Colliders: work out where each belongs now; bodies that gain or lose a child are
        // rebuilt before any shape is replaced, so no compound ever points at a freed shape.
        using Mode = ColliderProxy::Mode;
        for (auto& cpp : colliders) {
            ColliderProxy& cp = *cpp;
            Collider* c = cp.collider;
            BodyProxy* owner = nullptr;
            Mode want = WantedMode(cp, owner);
            cp.wantMode = want;
            cp.wantOwner = owner;
            cp.parent = c ? c->transform().parent() : nullptr;
            cp.wantScale = c ? c->transform().lossyScale() : Vec3(1.0f);
            bool same = c && cp.owner == owner && cp.trigger == c->isTrigger &&
                        cp.key == c->shapeKey() && cp.center == c->center &&
                        cp.scale == cp.wantScale;
            cp.changed = false;
            if (c && want == Mode::None &&
                (cp.mode == Mode::Standalone || cp.mode == Mode::Parked)) {
                Park(cp);  // kept for when it comes back
                continue;
            }
            if (want == Mode::Standalone && cp.mode == Mode::Parked && same) {
                Unpark(cp);
                continue;
            }
            cp.changed = !(cp.mode == want && same);
            if (!cp.changed) continue;
            if (cp.mode == Mode::Child && cp.owner) cp.owner->rebuild = true;
            if (want == Mode::Child) owner->rebuild = true;
        }
        for (auto& bp : bodies)
            if (bp->rebuild && bp->rb) TearDownBody(*bp);
        for (auto& cpp : colliders) {
            ColliderProxy& cp = *cpp;
            if (!cp.changed) continue;
            cp.changed = false;
            TearDownCollider(cp);
            cp.shape.reset();
            Collider* c = cp.collider;
            if (cp.wantMode == Mode::None || !c) continue;
            cp.trigger = c->isTrigger;
            cp.key = c->shapeKey();
            cp.center = c->center;
            cp.scale = cp.wantScale;
            cp.shape.reset(c->BuildShape(cp.scale));
            cp.owner = cp.wantOwner;
            if (cp.wantMode == Mode::Child)
                cp.mode = Mode::Child;  // joins its body's compound below
            else
                BuildStandalone(cp);
        }
        std::erase_if(colliders,
                      [](const std::unique_ptr<ColliderProxy>& c) { return !c->collider; });

        // Bodies rebuilt around their current children. A parked trigger still names the body
        // it was carried by: it goes with it.
        for (auto& cp : colliders)
            if (cp->owner && !cp->owner->body) TearDownCollider(*cp);
        std::erase_if(bodies, [](const std::unique_ptr<BodyProxy>& b) { return !b->body; });
        for (auto& bp : bodies) {
            bool active = bp->body->isActiveAndEnabled() && !bp->body->IsDestroyPending();
            if (active && !bp->rb) BuildBody(*bp);
        }
        // Parents before children, so writing a parent's pose never moves a written child.
        // Insertion sort: stable, in place (no scratch allocation), and the list is nearly
        // sorted already.
        for (size_t k = 1; k < bodies.size(); ++k)
            for (size_t m = k; m > 0 && bodies[m - 1]->depth > bodies[m]->depth; --m)
                std::swap(bodies[m - 1], bodies[m]);
        for (auto& jp : joints)
            if (jp->joint->isActiveAndEnabled() && !jp->joint->IsDestroyPending())
                jp->waiting = !BuildJoint(*jp);
    }

    // Places what the scene moves: static colliders, triggers, kinematic bodies, teleports.
    void Place() {
        for (auto& cpp : colliders) {
            ColliderProxy& cp = *cpp;
            if (cp.mode != ColliderProxy::Mode::Standalone) continue;
            if (cp.collider->transform().version() != cp.version) PlaceStandalone(cp, false);
        }
        for (auto& bpp : bodies) {
            BodyProxy& bp = *bpp;
            if (!bp.rb) continue;
            Rigidbody& r = *bp.body;
            Transform& t = r.transform();
            if (bp.kinematic) {
                if (r.moveTarget_ || t.version() != bp.version) {
                    Pose target = r.moveTarget_ ? r.target_ : WorldPose(t);
                    if (!Finite(target)) continue;
                    btTransform bt = ToBt(Mul(target, Offset(bp.com)));
                    bp.motion->setWorldTransform(bt);
                    bp.rb->setWorldTransform(bt);  // for queries before the step
                    bp.rb->activate(true);         // a moving kinematic body wakes what it meets
                }
            } else if (t.version() != bp.version || r.moveTarget_) {
                Pose p = r.moveTarget_ ? r.target_ : WorldPose(t);
                if (!Finite(p)) continue;
                btTransform bt = ToBt(Mul(p, Offset(bp.com)));
                bp.rb->setWorldTransform(bt);
                bp.rb->setInterpolationWorldTransform(bt);
                bp.motion->setWorldTransform(bt);
                bp.rb->activate(true);
                if (r.moveTarget_) t.SetPositionAndRotation(p.position, p.rotation);
                r.moveTarget_ = false;
                r.previous_ = r.current_ = p;
                bp.version = t.version();
            }
            // Colliders on child objects of the body that have moved relative to it.
            const Pose* invObj = nullptr;
            Pose inv;
            for (ColliderProxy* c : bp.children) {
                if (!c || !c->collider || !bp.compound) continue;
                Transform& ct = c->collider->transform();
                if (&ct == &t || ct.version() == c->version) continue;
                if (!invObj) {
                    inv = Inverse(WorldPose(t));
                    invObj = &inv;
                }
                Pose local = Mul(inv, Mul(WorldPose(ct), Offset(c->center * c->scale)));
                local.position -= bp.com;
                bp.compound->updateChildTransform(c->childIndex, ToBt(local), true);
                c->version = ct.version();
            }
        }
    }

    void PreStep(float dt) {
        for (auto& bpp : bodies) {
            BodyProxy& bp = *bpp;
            if (!bp.rb || bp.kinematic) continue;
            Rigidbody& r = *bp.body;
            btRigidBody& rb = *bp.rb;
            bp.preStep = rb.getWorldTransform();
            if (!rb.isActive()) {
                bp.preVelocity = Vec3(0.0f);
                continue;
            }
            float lin = std::max(0.0f, 1.0f - r.drag * dt);
            float ang = std::max(0.0f, 1.0f - r.angularDrag * dt);
            if (lin != 1.0f) rb.setLinearVelocity(rb.getLinearVelocity() * lin);
            if (ang != 1.0f) rb.setAngularVelocity(rb.getAngularVelocity() * ang);
            bp.preVelocity = FromBt(rb.getLinearVelocity());
        }
    }

    void WriteBack() {
        for (auto& bpp : bodies) {
            BodyProxy& bp = *bpp;
            if (!bp.rb) continue;
            Rigidbody& r = *bp.body;
            Transform& t = r.transform();
            if (bp.kinematic) {
                Pose p = r.moveTarget_ ? r.target_ : WorldPose(t);
                bp.targetMoved = r.moveTarget_;
                r.previous_ = r.current_;
                r.current_ = p;
                if (r.moveTarget_) t.SetPositionAndRotation(p.position, p.rotation);
                r.moveTarget_ = false;
                continue;
            }
            btRigidBody& rb = *bp.rb;
            Pose p = Mul(FromBt(rb.getWorldTransform()), Offset(-bp.com));
            uint32_t c = bp.constraints;
            if (c & kFreezeAll) {
                // Frozen values stay exactly as they were, whatever rounding the solver did.
                if (c & kFreezePositionX) p.position.x = r.current_.position.x;
                if (c & kFreezePositionY) p.position.y = r.current_.position.y;
                if (c & kFreezePositionZ) p.position.z = r.current_.position.z;
                if ((c & kFreezeRotation) == kFreezeRotation) p.rotation = r.current_.rotation;
                btTransform bt = ToBt(Mul(p, Offset(bp.com)));
                rb.setWorldTransform(bt);
                rb.setInterpolationWorldTransform(bt);
            }
            r.previous_ = r.current_;
            if (p.position == r.current_.position && p.rotation == r.current_.rotation) continue;
            r.current_ = p;
            t.SetPositionAndRotation(p.position, p.rotation);
        }
        // Versions after all writes: a parent's write moves its children's versions too.
        for (auto& bpp : bodies) {
            BodyProxy& bp = *bpp;
            if (!bp.rb) continue;
            bp.version = bp.body->transform().version();
            for (ColliderProxy* c : bp.children)
                if (c && c->collider) c->version = c->collider->transform().version();
        }
    }

    // ---- interpolation -----------------------------------------------------------------------

    static bool Same(const Pose& a, const Pose& b) {
        return a.position == b.position && a.rotation == b.rotation;
    }

    // Between steps an interpolating body's transform shows its drawn pose, so the frame's
    // readers (cameras in LateUpdate, trails, particles, renderers) all see one smooth path. A
    // kinematic body counts only when MovePosition moved it: one the game moves through its
    // transform already moves every frame. What the game moved itself is left as it stands.
    void ShowInterpolated(float alpha) {
        // Every check before any write: a parent's write moves its children's versions.
        for (auto& bpp : bodies) {
            BodyProxy& bp = *bpp;
            bp.drawNow = false;
            if (!bp.rb || !bp.body) continue;
            Rigidbody& r = *bp.body;
            if (r.interpolation != RigidbodyInterpolation::Interpolate || !r.hasPoses_) continue;
            if (bp.kinematic && !bp.targetMoved) continue;
            Transform& t = r.transform();
            if (t.version() != bp.CleanVersion()) continue;
            if (!bp.drawn && Same(r.previous_, r.current_)) continue;  // at rest: nothing between
            if (!bp.drawn) {
                bp.stepLocalPosition = t.localPosition();
                bp.stepLocalRotation = t.localRotation();
            }
            for (ColliderProxy* c : bp.children)
                if (c && c->collider)
                    c->drawClean = c->collider->transform().version() == bp.CleanVersion(*c);
            bp.drawNow = true;
        }
        for (auto& bpp : bodies) {  // parents first: a child's world pose lands on its parent's
            if (!bpp->drawNow) continue;
            Pose p = bpp->body->InterpolatedPose(alpha);
            bpp->body->transform().SetPositionAndRotation(p.position, p.rotation);
        }
        for (auto& bpp : bodies) {
            BodyProxy& bp = *bpp;
            if (!bp.drawNow) continue;
            bp.drawn = true;
            bp.drawnVersion = bp.body->transform().version();
            for (ColliderProxy* c : bp.children)
                if (c && c->collider)
                    c->drawnVersion = c->drawClean ? c->collider->transform().version() : 0;
        }
    }

    // Before a step: the stepped pose goes back where the drawn one was, exactly as it was, so
    // physics runs the same with interpolation on or off.
    void RestoreStepped() {
        for (auto& bpp : bodies) {
            BodyProxy& bp = *bpp;
            bp.drawNow =
                bp.drawn && bp.rb && bp.body && bp.body->transform().version() == bp.drawnVersion;
            if (!bp.drawNow) continue;
            for (ColliderProxy* c : bp.children)
                if (c && c->collider)
                    c->drawClean = c->drawnVersion != 0 &&
                                   c->collider->transform().version() == c->drawnVersion;
        }
        for (auto& bpp : bodies) {
            if (!bpp->drawNow) continue;
            Transform& t = bpp->body->transform();
            t.SetLocalPosition(bpp->stepLocalPosition);
            t.SetLocalRotation(bpp->stepLocalRotation);
        }
        for (auto& bpp : bodies) {
            BodyProxy& bp = *bpp;
            bp.drawn = false;
            if (!bp.drawNow) continue;  // moved by the game: the step takes it from there
            bp.version = bp.body->transform().version();
            for (ColliderProxy* c : bp.children)
                if (c && c->collider && c->drawClean)
                    c->version = c->collider->transform().version();
        }
    }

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
                        bool hitTriggers, SideHit& best) {
        for (auto& cpp : colliders) {
            ColliderProxy& cp = *cpp;
            if (!Usable(&cp) || Current(cp)) continue;
            Collider& c = *cp.collider;
            if (!((layerMask >> c.gameObject().layer()) & 1u) || (!hitTriggers && c.isTrigger))
                continue;
            const Transform& t = c.transform();
            Vec3 scale = t.lossyScale();
            std::unique_ptr<btCollisionShape> temporary;
            btCollisionShape* shape = cp.shape.get();
            if (!shape || !(cp.key == c.shapeKey()) || cp.scale != scale) {
                temporary.reset(c.BuildShape(scale));
                shape = temporary.get();
            }
            Pose p = Mul(WorldPose(t), Offset(c.center * scale));
            if (!shape || !Finite(p)) continue;
            btTransform pose = ToBt(p);
            // The ray ends just past this collider's far side: the fraction keeps its precision.
            btVector3 mn, mx;
            shape->getAabb(pose, mn, mx);
            float reach = 0;
            for (int i = 0; i < 8; ++i) {
                Vec3 corner((i & 1) ? mx.x() : mn.x(), (i & 2) ? mx.y() : mn.y(),
                            (i & 4) ? mx.z() : mn.z());
                reach = std::max(reach, glm::length(corner - origin));
            }
            float length = std::min({maxDistance, reach + 1.0f});
            if (best.proxy) length = std::min(length, best.distance);
            if (!(length > 0) || !std::isfinite(length)) continue;
            btCollisionObject probe;
            probe.setCollisionShape(shape);
            probe.setWorldTransform(pose);
            SingleRay ray;
            btCollisionWorld::rayTestSingle(
                btTransform(btQuaternion::getIdentity(), ToBt(origin)),
                btTransform(btQuaternion::getIdentity(), ToBt(origin + dir * length)), &probe,
                shape, pose, ray);
            if (!ray.m_collisionObject) continue;
            float d = ray.m_closestHitFraction * length;
            if (best.proxy && d >= best.distance) continue;
            best = {&cp, d, ray.normal};
        }
    }

    // ---- contacts --------------------------------------------------------------------------

    void CollectTouches() {
        touches.clear();
        int n = dispatcher->getNumManifolds();
        for (int i = 0; i < n; ++i) {
            btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
            const btCollisionObject* o0 = m->getBody0();
            const btCollisionObject* o1 = m->getBody1();
            for (int k = 0; k < m->getNumContacts(); ++k) {
                const btManifoldPoint& pt = m->getContactPoint(k);
                ColliderProxy* a = Resolve(o0, pt.m_index0);
                ColliderProxy* b = Resolve(o1, pt.m_index1);
                if (!a || !b || a == b || !a->collider || !b->collider || !a->id || !b->id)
                    continue;
                bool trigger = a->trigger || b->trigger;
                float d = pt.getDistance();
                if (trigger ? d >= 0 : d > kContactOffset) continue;
                if (!trigger && !IsDynamic(a) && !IsDynamic(b)) continue;
                Vec3 normal = FromBt(pt.m_normalWorldOnB);  // from body1 towards body0
                Vec3 point = FromBt(pt.m_positionWorldOnB);
                if (a->id > b->id) {
                    std::swap(a, b);
                    normal = -normal;
                }
                uint64_t key = (static_cast<uint64_t>(a->id) << 32) | b->id;
                if (touches.empty() || touches.back().key != key) {
                    Touch t;
                    t.key = key;
                    t.a = a;
                    t.b = b;
                    t.trigger = trigger;
                    touches.push_back(t);
                }
                Touch& t = touches.back();
                if (t.contactCount < Collision::kMaxContacts) {
                    t.point[t.contactCount] = point;
                    t.normalOnB[t.contactCount] = normal;
                    t.separation[t.contactCount] = d;
                    ++t.contactCount;
                }
            }
        }
        SweepFastBodies();
        std::sort(touches.begin(), touches.end(),
                  [](const Touch& x, const Touch& y) { return x.key < y.key; });
    }

    void AddTouch(ColliderProxy* a, ColliderProxy* b, bool trigger) {
        if (a->id > b->id) std::swap(a, b);
        Touch t;
        t.key = (static_cast<uint64_t>(a->id) << 32) | b->id;
        t.a = a;
        t.b = b;
        t.trigger = trigger;
        touches.push_back(t);
    }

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

    void SweepFastBodies() {
        for (auto& bpp : bodies) {
            BodyProxy& bp = *bpp;
            if (!bp.rb || bp.kinematic || bp.compound || bp.children.empty()) continue;
            btRigidBody& rb = *bp.rb;
            float threshold = rb.getCcdMotionThreshold();
            if (threshold <= 0) continue;
            const btTransform& to = rb.getWorldTransform();
            if ((to.getOrigin() - bp.preStep.getOrigin()).length2() <= threshold * threshold)
                continue;
            auto* convex = dynamic_cast<btConvexShape*>(bp.shape);
            if (!convex) continue;
            TriggerSweep sweep;
            sweep.impl = this;
            sweep.body = &bp;
            dynamics->convexSweepTest(convex, bp.preStep, to, sweep);
        }
    }

    void MakeEvents() {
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
        previous.swap(currentKeys);
    }

    static bool Receives(const Component& c, uint32_t bit) {
        return (c.callbackMask() & bit) && c.enabled() && !c.IsDestroyPending() &&
               c.gameObject().activeInHierarchy();
    }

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

    void Deliver() {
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
};

// ---- module ------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(World& w)
    : WorldModule(w, module_order::kPhysics), impl_(std::make_unique<Impl>(w)) {}

PhysicsWorld::~PhysicsWorld() = default;

btDiscreteDynamicsWorld& PhysicsWorld::bullet() {
    return *impl_->dynamics;
}

int PhysicsWorld::bodyCount() const {
    int n = 0;
    for (auto& b : impl_->bodies)
        if (b->rb) ++n;
    return n;
}

int PhysicsWorld::collisionObjectCount() const {
    return impl_->dynamics->getNumCollisionObjects();
}

void PhysicsWorld::PhysicsStep(float dt) {
    Impl& m = *impl_;
    const Vec3& g = world().settings().gravity;
    if (g != m.gravity) {
        m.gravity = g;
        m.dynamics->setGravity(ToBt(g));
        // The world only tells awake bodies; sleeping ones would wake up with the old value.
        for (auto& b : m.bodies)
            if (b->rb && b->body && b->body->useGravity) b->rb->setGravity(ToBt(g));
    }
    stepTime_ = stepTime_ < 0 ? world().time.fixedTime : stepTime_ + dt;
    SyncScene();
    m.PreStep(dt);
    m.dynamics->stepSimulation(dt, 0);
    m.WriteBack();
    anyInterpolation_ = std::any_of(m.bodies.begin(), m.bodies.end(), [](auto& b) {
        return b->body && b->rb && b->body->interpolation == RigidbodyInterpolation::Interpolate;
    });
    ++steps_;
}

void PhysicsWorld::BeforeFixedStep() {
    if (anyDrawn_) impl_->RestoreStepped();
    anyDrawn_ = false;
}

void PhysicsWorld::AfterFixedSteps() {
    if (!anyInterpolation_) return;
    impl_->ShowInterpolated(InterpolationAlpha());
    anyDrawn_ = true;
}

void PhysicsWorld::SyncScene() {
    Impl& m = *impl_;
    bool structural = m.Poll() || dirty_;
    dirty_ = false;
    if (structural) m.Restructure();
    m.Place();
}

void PhysicsWorld::PhysicsEvents() {
    Impl& m = *impl_;
    m.CollectTouches();
    m.MakeEvents();
    m.Deliver();
}

void PhysicsWorld::SceneUnloaded() {
    // A fresh Bullet world for the new scene: runs that start alike go on alike.
    Impl& m = *impl_;
    bool empty =
        std::all_of(m.colliders.begin(), m.colliders.end(), [](auto& c) { return !c->collider; }) &&
        std::all_of(m.bodies.begin(), m.bodies.end(), [](auto& b) { return !b->body; }) &&
        std::all_of(m.joints.begin(), m.joints.end(), [](auto& j) { return !j->joint; });
    if (!empty) return;
    m.DestroyAll();
    m.dynamics.reset();  // then what it was built on
    m.solver.reset();
    m.broadphase.reset();
    m.dispatcher.reset();
    m.config.reset();
    m.CreateBullet();
}

float PhysicsWorld::InterpolationAlpha() const {
    const Time& t = world().time;
    if (t.fixedDeltaTime <= 0 || stepTime_ < 0) return 1.0f;
    return math::Clamp01(static_cast<float>((t.timeExact - stepTime_) / t.fixedDeltaTime));
}

// ---- registration ------------------------------------------------------------------------

template <class T, class P>
void PhysicsWorld::Link(T& owner, std::vector<std::unique_ptr<P>>& list, T* P::*back) {
    dirty_ = true;
    if (owner.proxy_) return;
    auto p = std::make_unique<P>();
    (*p).*back = &owner;
    owner.proxy_ = p.get();
    list.push_back(std::move(p));
}

// The proxy stays, emptied, until the next sync sweeps it with its Bullet objects.
template <class T, class P>
void PhysicsWorld::Unlink(T& owner, T* P::*back) {
    dirty_ = true;
    if (!owner.proxy_) return;
    owner.proxy_->*back = nullptr;
    owner.proxy_ = nullptr;
}

void PhysicsWorld::Register(Collider& c) {
    Link(c, impl_->colliders, &ColliderProxy::collider);
}
void PhysicsWorld::Unregister(Collider& c) {
    Unlink(c, &ColliderProxy::collider);
}
void PhysicsWorld::Register(Rigidbody& b) {
    Link(b, impl_->bodies, &BodyProxy::body);
}
void PhysicsWorld::Unregister(Rigidbody& b) {
    Unlink(b, &BodyProxy::body);
}
void PhysicsWorld::Register(Joint& j) {
    Link(j, impl_->joints, &JointProxy::joint);
}
void PhysicsWorld::Unregister(Joint& j) {
    Unlink(j, &JointProxy::joint);
}

void PhysicsWorld::Register(Collider2D& c) {
    if (c.registered_) return;
    c.registered_ = true;
    impl_->colliders2D.push_back(&c);
}

void PhysicsWorld::Unregister(Collider2D& c) {
    if (!c.registered_) return;
    c.registered_ = false;
    std::erase(impl_->colliders2D, &c);
}

// ---- queries -----------------------------------------------------------------------------

namespace {

struct ClosestRay final : btCollisionWorld::RayResultCallback {
    uint32_t layerMask = 0;
    bool hitTriggers = true;
    ColliderProxy* hit = nullptr;
    btVector3 normal{0, 0, 0};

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
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderProxy* cp = Resolve(r.m_collisionObject, child);
        // Switched off or moved since the last step: the side pass has it where it is now.
        if (!Usable(cp) || !Current(*cp) || r.m_hitFraction > m_closestHitFraction)
            return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        hit = cp;
        normal = normalInWorld
                     ? r.m_hitNormalLocal
                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
};

}  // namespace

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                           float maxDistance, uint32_t layerMask, QueryTriggers triggers) {
    float len = glm::length(direction);
    if (!(len > 0) || !(maxDistance > 0)) return false;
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
    float length = std::min(maxDistance, reach + 1.0f);
    if (!std::isfinite(length)) return false;
    ClosestRay cb;
    cb.layerMask = layerMask;
    cb.hitTriggers = triggers == QueryTriggers::Collide ||
                     (triggers == QueryTriggers::UseGlobal && queriesHitTriggers);
    impl_->dynamics->rayTest(ToBt(origin), ToBt(origin + dir * length), cb);
    Impl::SideHit best;
    if (cb.hit) best = {cb.hit, cb.m_closestHitFraction * length, cb.normal};
    ColliderProxy* fromWorld = cb.hit;
    impl_->RaycastChanged(origin, dir, maxDistance, layerMask, cb.hitTriggers, best);
    if (!best.proxy) return false;
    Collider* c = best.proxy->collider;
    hit.collider = c;
    hit.rigidbody = best.proxy == fromWorld && best.proxy->owner ? best.proxy->owner->body
                                                                 : NearestBody(c->gameObject());
    hit.distance = best.distance;
    hit.point = origin + dir * hit.distance;
    hit.normal = glm::normalize(FromBt(best.normal));
    return true;
}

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
        float d = (pos.z - origin.z) / dir.z;
        if (d < 0 || d > best) continue;
        Vec3 p = origin + dir * d;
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

bool GetRayIntersection(World& world, const Vec3& origin, const Vec3& direction, RaycastHit2D& hit,
                        float maxDistance, uint32_t layerMask) {
    return world.Module<PhysicsWorld>().RayIntersection2D(origin, direction, hit, maxDistance,
                                                          layerMask);
}

}  // namespace Physics
}  // namespace zel
