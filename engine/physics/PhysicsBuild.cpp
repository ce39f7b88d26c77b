// Building Bullet objects for the components and tearing them down.
#include "engine/physics/PhysicsWorldImpl.h"

namespace zel {

// Each part takes raw pointers to the ones built before it, so the order is fixed: configuration,
// dispatcher, broadphase, solver, then the world over them. Clearing previous makes MakeEvents
// treat the first touches in the new world as new.
void PhysicsWorld::Impl::CreateBullet() {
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
    // With this callback set, Bullet asks the filter about a pair instead of comparing group and
    // mask bits. That is why objects here are added with the plain group 1 and mask -1.
    broadphase->getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    filter.cache = broadphase->getOverlappingPairCache();
    filter.overBudget = false;
    solver = std::make_unique<PresizedSolver>();
    dynamics = std::make_unique<DynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                               config.get());
    gravity = world->settings().gravity;
    dynamics->setGravity(ToBt(gravity));
    previous.clear();
}

// Works from the dependents down: constraints refer to bodies, and bodies point at shapes held by
// the collider proxies. The lists are emptied last because the teardown calls still reach from one
// proxy to another. Components can outlive their proxies, so their proxy_ pointers are cleared
// first; ~Joint, for one, writes through its pointer.
void PhysicsWorld::Impl::DestroyAll() {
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

// The world holds a raw pointer, so the constraint is taken out before it is freed. The JointProxy
// itself stays, and BuildJoint can fill it again.
void PhysicsWorld::Impl::RemoveJoint(JointProxy& jp) {
    if (!jp.constraint) return;
    dynamics->removeConstraint(jp.constraint.get());
    jp.constraint.reset();
    jp.a = jp.b = nullptr;
}

// Bullet leaves bodies asleep when what they rest on goes away: wake them first.
void PhysicsWorld::Impl::WakeTouching(const btCollisionObject* o) {
    if (!o->hasContactResponse()) return;  // a trigger holds nothing up
    int n = dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        // Null when the object is on neither side of this manifold.
        const btCollisionObject* other = m->getBody0() == o   ? m->getBody1()
                                         : m->getBody1() == o ? m->getBody0()
                                                              : nullptr;
        if (other && !other->isStaticOrKinematicObject())
            const_cast<btCollisionObject*>(other)->activate(true);
    }
}

// Drops the object's broadphase pairs and, unless it is being parked, finds them again at its
// present place. Waking comes first because removing a pair frees the manifold that WakeTouching
// reads.
void PhysicsWorld::Impl::RefreshPairs(btCollisionObject* o, bool parked) {
    btBroadphaseProxy* proxy = o->getBroadphaseHandle();
    // An object not yet added to the world has no broadphase handle and so no pairs.
    if (!proxy) return;
    WakeTouching(o);
    btOverlappingPairCache* cache = broadphase->getOverlappingPairCache();
    cache->removeOverlappingPairsContainingProxy(proxy, dispatcher.get());
    if (parked) return;
    // Must run before the volume is taken below, which reads the box this call refreshes.
    dynamics->updateSingleAabb(o);
    PairAdder adder;
    adder.self = proxy;
    adder.cache = cache;
    btDbvtVolume volume = btDbvtVolume::FromMM(proxy->m_aabbMin, proxy->m_aabbMax);
    // The broadphase keeps two trees, one for moving and one for settled proxies, and a partner
    // may be in either.
    for (btDbvt& tree : broadphase->m_sets)
        tree.collideTVNoStackAlloc(tree.m_root, volume, nodeStack, adder);
}

// Takes a collider out of play while its object stays in the world without pairs, so Unpark needs
// no new object or shape. Id 0 makes CollectTouches skip it.
void PhysicsWorld::Impl::Park(ColliderProxy& cp) {
    if (cp.mode == ColliderProxy::Mode::Parked) return;
    cp.mode = ColliderProxy::Mode::Parked;
    cp.id = 0;
    RefreshPairs(cp.object.get(), true);
}

// The fresh id gives new touch keys, so an overlap that existed before parking is reported as a
// new enter. The object is placed before its pairs are refreshed, since the pair search uses the
// box at its new pose.
void PhysicsWorld::Impl::Unpark(ColliderProxy& cp) {
    cp.mode = ColliderProxy::Mode::Standalone;
    cp.id = nextId++;
    cp.layer = cp.collider->gameObject().layer();
    PlaceStandalone(cp, true);
    RefreshPairs(cp.object.get(), false);
}

// Takes the body out of the simulation but keeps its proxy, marked for rebuilding. Resting
// neighbours are woken while the manifolds still exist, and constraints at either end go before
// the body they refer to. The children keep their mode and owner, by which BuildBody collects them
// again.
void PhysicsWorld::Impl::TearDownBody(BodyProxy& bp) {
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
    // The destructor is run by hand and the memory kept: spareRb then holds raw storage, not a
    // live body, and BuildBody constructs the next one in it.
    btRigidBody* rb = bp.rb.release();
    rb->~btRigidBody();
    bp.spareRb.reset(rb);  // the motion state stays too; both are set afresh when rebuilt
    bp.compound.reset();
    bp.shape = nullptr;
    // Slots can be null where TearDownCollider has already removed a child.
    for (ColliderProxy* c : bp.children)
        if (c) c->childIndex = -1;
    bp.children.clear();
    bp.rebuild = true;
    bp.drawn = false;
}

void PhysicsWorld::Impl::TearDownCollider(ColliderProxy& cp) {
    if (cp.object && !cp.prebuilt) dynamics->ReleasePredictiveContacts();
    if (cp.mode == ColliderProxy::Mode::Child && cp.owner) {
        // The body's compound still holds the shape until it is rebuilt this sync.
        cp.owner->rebuild = true;
        auto& ch = cp.owner->children;
        // The slot is nulled, not erased, so that the childIndex of the remaining children still
        // matches their position.
        for (auto*& c : ch)
            if (c == &cp) c = nullptr;
    }
    // A prebuilt object was never added to the world, so it is freed without being removed.
    if (cp.object && !cp.prebuilt) {
        WakeTouching(cp.object.get());
        // Solids are rigid bodies and triggers plain collision objects; removal has to mirror the
        // way AddStandalone added them.
        if (auto* rb = btRigidBody::upcast(cp.object.get()))
            dynamics->removeRigidBody(rb);
        else
            dynamics->removeCollisionObject(cp.object.get());
    }
    // The body holds a raw pointer to its motion state, so the object is freed first.
    cp.object.reset();
    cp.motion.reset();
    cp.prebuilt = false;
    cp.mode = ColliderProxy::Mode::None;
    cp.owner = nullptr;
    cp.id = 0;
    cp.childIndex = -1;
    // The shape goes last: a compound may still point at it until its body is rebuilt.
}

// Moves a standalone object to its transform. With initial set it is a placement without motion;
// otherwise it is a move that wakes the object and, for a solid, yields a velocity.
void PhysicsWorld::Impl::PlaceStandalone(ColliderProxy& cp, bool initial) {
    Transform& t = cp.collider->transform();
    cp.version = t.version();
    // The centre is scaled before the object's rotation applies: centre (0, 1, 0) at scale 2 lies
    // 2 units along the object's own y.
    Pose p = Mul(WorldPose(t), Offset(cp.center * cp.scale));
    // A pose that is not finite must not reach Bullet. A move then keeps the last pose, while a
    // first placement falls back to the default pose because it needs one.
    if (!Finite(p)) {
        if (!initial) return;
        p = Pose{};
    }
    btTransform bt = ToBt(p);
    // Bullet reads a kinematic body's pose back from its motion state at each step, so setting the
    // world transform alone would be undone.
    if (cp.motion) cp.motion->setWorldTransform(bt);
    cp.object->setWorldTransform(bt);
    if (!initial) cp.object->activate(true);
    // A static solid keeps its last pose as the interpolation pose: Bullet derives the
    // velocity of the move from the two.
    if (initial || !cp.motion) cp.object->setInterpolationWorldTransform(bt);
}

void PhysicsWorld::Impl::BuildStandalone(ColliderProxy& cp) {
    MakeStandaloneObject(cp);
    AddStandalone(cp);
}

// Does the costly part, shape and object, ahead of time without touching the world. AddStandalone
// later gives the object its id, layer and pose.
void PhysicsWorld::Impl::Prebuild(ColliderProxy& cp) {
    Collider& c = *cp.collider;
    cp.trigger = c.isTrigger;
    cp.key = c.shapeKey();
    cp.center = c.center;
    cp.scale = cp.wantScale;
    cp.shape.reset(c.BuildShape(cp.scale));
    cp.owner = nullptr;
    MakeStandaloneObject(cp);
    cp.prebuilt = true;
}

void PhysicsWorld::Impl::MakeStandaloneObject(ColliderProxy& cp) {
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
        // Mass 0 makes the body immovable to the solver; the kinematic flag below is what lets it
        // be moved by hand.
        btRigidBody::btRigidBodyConstructionInfo ci(0, cp.motion.get(), cp.shape.get());
        ci.m_friction = 0.6f;
        auto rb = std::make_unique<btRigidBody>(ci);
        rb->setCollisionFlags(rb->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        cp.object = std::move(rb);
    }
    // Triggers stay awake so a body resting inside one is still seen; a static solid may
    // sleep while it does not move, or nothing resting on it could ever sleep.
    if (cp.trigger) cp.object->forceActivationState(DISABLE_DEACTIVATION);
    // The index tells which proxy type the user pointer holds; BuildBody stores kBodyProxy with a
    // BodyProxy in the same way.
    cp.object->setUserIndex(kColliderProxy);
    cp.object->setUserPointer(&cp);
}

void PhysicsWorld::Impl::AddStandalone(ColliderProxy& cp) {
    cp.prebuilt = false;
    cp.layer = cp.collider->gameObject().layer();
    cp.mode = ColliderProxy::Mode::Standalone;
    cp.id = nextId++;
    // Placed before it is added, so the broadphase starts with the right box.
    PlaceStandalone(cp, true);
    if (auto* rb = btRigidBody::upcast(cp.object.get()))
        dynamics->addRigidBody(rb, 1, -1);
    else
        dynamics->addCollisionObject(cp.object.get(), 1, -1);
}

// Copies the component's settings to the Bullet body and notes several of them in the proxy. The
// body, its shape and bp.kinematic must be set beforehand.
void PhysicsWorld::Impl::ApplyBodySettings(BodyProxy& bp) {
    Rigidbody& r = *bp.body;
    btRigidBody& rb = *bp.rb;
    bp.useGravity = r.useGravity;
    bp.constraints = r.constraints;
    bp.ccd = r.collisionDetectionMode;
    if (!bp.kinematic) {
        // Bullet takes mass 0 as static, so a dynamic body gets at least 1e-4.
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
        // The flag keeps Bullet from putting world gravity back when the body is added.
        rb.setFlags(flags | BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(btVector3(0, 0, 0));
    }
    rb.setLinearFactor(ToBt(LinearFactor(r.constraints)));
    rb.setAngularFactor(ToBt(AngularFactor(r.constraints)));
    if (r.collisionDetectionMode != CollisionDetectionMode::Discrete && !bp.children.empty()) {
        btVector3 mn, mx;
        bp.shape->getAabb(btTransform::getIdentity(), mn, mx);
        btVector3 ext = mx - mn;
        // The thinnest side decides: at 0.2 units, continuous detection starts beyond 0.1 units of
        // motion per step, with a swept sphere of radius 0.08. SweepFastBodies reads the same
        // threshold, and 0 switches both off.
        float e = std::min({ext.x(), ext.y(), ext.z()});
        rb.setCcdMotionThreshold(e * 0.5f);
        rb.setCcdSweptSphereRadius(e * 0.4f);
    } else {
        rb.setCcdMotionThreshold(0);
        rb.setCcdSweptSphereRadius(0);
    }
}

// Builds the Bullet body around its centre of mass from the colliders now in Child mode. It
// expects TearDownBody to have cleared any earlier body and compound. Adding to the world comes
// last, once shape, pose, flags and velocities are in place.
void PhysicsWorld::Impl::BuildBody(BodyProxy& bp) {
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
        // The bounding box stands in for the volume, and the floor lets flat shapes count. Boxes
        // of volume 1 at x = 0 and 3 at x = 4 put the centre at x = 3.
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
        bp.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(bp.children.size()));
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
        // An id kept through a rebuild keeps its touch keys, so contacts that go on are not
        // reported as new.
        if (c->id == 0) c->id = nextId++;
        c->version = c->collider->transform().version();
    }
    bp.kinematic = r.isKinematic;
    bp.layer = r.gameObject().layer();
    // Bullet's body origin is the centre of mass, so the object's pose is shifted by it.
    btTransform start = ToBt(Mul(objPose, Offset(bp.com)));
    if (bp.motion)
        *bp.motion = btDefaultMotionState(start);
    else
        bp.motion = std::make_unique<btDefaultMotionState>(start);
    btRigidBody::btRigidBodyConstructionInfo ci(bp.kinematic ? 0.0f : std::max(r.mass, 1e-4f),
                                                bp.motion.get(), bp.shape);
    ci.m_friction = 0.6f;
    ci.m_linearDamping = 0;  // drag is ours, applied before each step
    ci.m_angularDamping = 0;
    if (void* spare = bp.spareRb.release())
        bp.rb.reset(new (spare) btRigidBody(ci));
    else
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
        // Velocity along locked axes is multiplied away before it reaches Bullet.
        Vec3 lf = LinearFactor(r.constraints), af = AngularFactor(r.constraints);
        rb.setLinearVelocity(ToBt(r.velocity_ * lf));
        rb.setAngularVelocity(ToBt(r.angularVelocity_ * af));
        // Forces stored on the component are handed over once; a kinematic body discards them
        // below.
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

// Returns false while the joint cannot be built: its own or its connected body is missing from the
// simulation, or Build gives nothing. An existing constraint between the same two bodies is kept.
bool PhysicsWorld::Impl::BuildJoint(JointProxy& jp) {
    Joint& j = *jp.joint;
    Rigidbody* own = j.GetComponent<Rigidbody>();
    if (!own || !own->proxy_ || !own->proxy_->rb) return false;
    Rigidbody* other = j.connectedBody.get();
    BodyProxy* ob = other ? other->proxy_ : nullptr;
    if (other && (!ob || !ob->rb)) return false;
    btRigidBody* a = own->proxy_->rb.get();
    btRigidBody* b = ob ? ob->rb.get() : nullptr;
    // Comparing addresses is enough only because TearDownBody removes the constraints: a rebuilt
    // body reuses its memory and so has the same address.
    if (jp.constraint && jp.a == a && jp.b == b) return true;
    RemoveJoint(jp);
    // Captured once, so a rebuild in a bent pose does not change the joint's rest frame.
    if (!j.captured_) j.CaptureFrames();
    // The stored frames are relative to the object, Bullet's to the centre of mass: a frame at
    // height 1.5 with the centre at 1 becomes 0.5. Without a connected body, frame B is already in
    // world space and needs no shift.
    btTransform fa = ToBt(Mul(Offset(-own->proxy_->com), {j.framePosA_, j.frameRotA_}));
    btTransform fb = ob ? ToBt(Mul(Offset(-ob->com), {j.framePosB_, j.frameRotB_}))
                        : ToBt(Pose{j.framePosB_, j.frameRotB_});
    jp.constraint.reset(j.Build(*a, b, fa, fb));
    if (!jp.constraint) return false;
    jp.a = a;
    jp.b = b;
    // Bullet's second argument disables collision between the linked bodies, hence the negation.
    dynamics->addConstraint(jp.constraint.get(), !j.enableCollision);
    return true;
}

}  // namespace zel
