// The physics world module: the fixed step and its slots, and the components' registration.
#include "engine/physics/PhysicsWorldImpl.h"

namespace zel {

// ---- module ------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(World& w)
    : WorldModule(w, module_order::kPhysics), impl_(std::make_unique<Impl>(w)) {}

// Defaulted here, where Impl is a complete type, because unique_ptr cannot delete a type that is
// only declared. ~Impl runs DestroyAll first, then its members go in reverse order of declaration,
// so dynamics goes before the parts it was built on.
PhysicsWorld::~PhysicsWorld() = default;

// The reference lasts only until SceneUnloaded replaces the Bullet world, so fetch it again rather
// than keep it.
btDiscreteDynamicsWorld& PhysicsWorld::bullet() {
    return *impl_->dynamics;
}

int PhysicsWorld::pairCount() const {
    return impl_->broadphase->getOverlappingPairCache()->getNumOverlappingPairs();
}

int PhysicsWorld::bodyCount() const {
    int n = 0;
    // A registered body counts once it has a Bullet body, and an unregistered one still counts
    // until the next sync sweeps its proxy.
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
    // A negative value means no step has run yet: the first takes the clock's fixed time, later
    // ones add dt.
    stepTime_ = stepTime_ < 0 ? world().time.fixedTime : stepTime_ + dt;
    SyncScene();
    m.PreStep(dt);
    // With zero substeps Bullet advances by exactly dt in one go, leaving out its own time
    // accumulator.
    m.dynamics->stepSimulation(dt, 0);
    m.WriteBack();
    anyInterpolation_ = std::any_of(m.bodies.begin(), m.bodies.end(), [](auto& b) {
        return b->body && b->rb && b->body->interpolation == RigidbodyInterpolation::Interpolate;
    });
    ++steps_;
}

void PhysicsWorld::BeforeFixedStep() {
    // Clearing the flag means that further steps before the next AfterFixedSteps find nothing to
    // undo.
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
    // Poll stands first so that it runs at every step; behind dirty_ the short circuit would skip
    // it. The flag is cleared before Restructure, so a mark set meanwhile holds for the next sync.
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
    // Emptied proxies may still wait in the lists, so owners are tested, not sizes. One surviving
    // collider, body or joint keeps the whole Bullet world.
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
    // With fixedDeltaTime 0.02, a last step at 1.00 and a frame at 1.015 this gives 0.75. Before
    // any step the answer is 1, the newest pose.
    return math::Clamp01(static_cast<float>((t.timeExact - stepTime_) / t.fixedDeltaTime));
}

// ---- registration ------------------------------------------------------------------------

template <class T, class P>
void PhysicsWorld::Link(T& owner, std::vector<std::unique_ptr<P>>& list, T* P::*back) {
    dirty_ = true;
    // Registering again, as after a disable, keeps the existing proxy. The list owns the proxy;
    // the component holds a plain pointer.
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
    // 2D colliders have no proxy and leave dirty_ alone: the flag prevents double entries in a
    // list of plain pointers.
    if (c.registered_) return;
    c.registered_ = true;
    impl_->colliders2D.push_back(&c);
}

void PhysicsWorld::Unregister(Collider2D& c) {
    if (!c.registered_) return;
    c.registered_ = false;
    std::erase(impl_->colliders2D, &c);
}

}  // namespace zel
