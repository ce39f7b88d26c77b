// Keeping Bullet in step with the scene: structure, placement, the step's own drag, writing
// the results back, and the drawn pose of interpolating bodies between steps.
#include "engine/physics/PhysicsWorldImpl.h"

namespace zel {

// Cheap checks made at every step; true when the structure has to be looked at again.
bool PhysicsWorld::Impl::Poll() {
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
        if (want ? !jp->constraint && !jp->waiting : jp->constraint != nullptr) structural = true;
    }
    return structural;
}

// Where a collider belongs now: nowhere, on its own, or in the compound of `owner`.
ColliderProxy::Mode PhysicsWorld::Impl::WantedMode(ColliderProxy& cp, BodyProxy*& owner) {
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

void PhysicsWorld::Impl::Restructure() {
    // Joints of vanished components first: they point at bodies.
    for (auto& jp : joints)
        if (!jp->joint || !jp->joint->isActiveAndEnabled() || jp->joint->IsDestroyPending())
            RemoveJoint(*jp);
    std::erase_if(joints, [](const std::unique_ptr<JointProxy>& j) { return !j->joint; });

    // Bodies that are gone or switched off leave the simulation.
    for (auto& bp : bodies) {
        bool active = bp->body && bp->body->isActiveAndEnabled() && !bp->body->IsDestroyPending();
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
                    cp.key == c->shapeKey() && cp.center == c->center && cp.scale == cp.wantScale;
        cp.changed = false;
        if (c && want == Mode::None && (cp.mode == Mode::Standalone || cp.mode == Mode::Parked)) {
            Park(cp);  // kept for when it comes back
            continue;
        }
        if (want == Mode::Standalone && cp.mode == Mode::Parked && same) {
            Unpark(cp);
            continue;
        }
        // A collider switched off from the start gets its shape and object now, so switching
        // it on in play (a trampoline's ring at its first landing) only adds it to Bullet.
        if (c && want == Mode::None && cp.mode == Mode::None && !cp.prebuilt &&
            !c->IsDestroyPending() && c->gameObject().activeInHierarchy()) {
            Rigidbody* rb = NearestBody(c->gameObject());
            if (!rb || (!c->isTrigger && !c->canBeDynamic())) Prebuild(cp);
            continue;
        }
        if (want == Mode::Standalone && cp.prebuilt && !owner && cp.trigger == c->isTrigger &&
            cp.key == c->shapeKey() && cp.center == c->center && cp.scale == cp.wantScale) {
            cp.changed = cp.addPrebuilt = true;  // added in order with the colliders built below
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
        if (std::exchange(cp.addPrebuilt, false)) {
            AddStandalone(cp);
            continue;
        }
        TearDownCollider(cp);
        Collider* c = cp.collider;
        // A shape is immutable once built: one of the same kind and scale is kept, also while
        // switched off (a ragdoll switched off and on needs the same shapes again).
        bool keepShape = c && cp.shape && cp.key == c->shapeKey() && cp.scale == cp.wantScale;
        if (!keepShape) cp.shape.reset();
        if (cp.wantMode == Mode::None || !c) continue;
        cp.trigger = c->isTrigger;
        cp.key = c->shapeKey();
        cp.center = c->center;
        cp.scale = cp.wantScale;
        if (!keepShape) cp.shape.reset(c->BuildShape(cp.scale));
        cp.owner = cp.wantOwner;
        if (cp.wantMode == Mode::Child)
            cp.mode = Mode::Child;  // joins its body's compound below
        else
            BuildStandalone(cp);
    }
    std::erase_if(colliders, [](const std::unique_ptr<ColliderProxy>& c) { return !c->collider; });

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
void PhysicsWorld::Impl::Place() {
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

void PhysicsWorld::Impl::PreStep(float dt) {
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

void PhysicsWorld::Impl::WriteBack() {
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

bool PhysicsWorld::Impl::Same(const Pose& a, const Pose& b) {
    return a.position == b.position && a.rotation == b.rotation;
}

// Between steps an interpolating body's transform shows its drawn pose, so the frame's
// readers (cameras in LateUpdate, trails, particles, renderers) all see one smooth path. A
// kinematic body counts only when MovePosition moved it: one the game moves through its
// transform already moves every frame. What the game moved itself is left as it stands.
void PhysicsWorld::Impl::ShowInterpolated(float alpha) {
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
void PhysicsWorld::Impl::RestoreStepped() {
    for (auto& bpp : bodies) {
        BodyProxy& bp = *bpp;
        bp.drawNow =
            bp.drawn && bp.rb && bp.body && bp.body->transform().version() == bp.drawnVersion;
        if (!bp.drawNow) continue;
        for (ColliderProxy* c : bp.children)
            if (c && c->collider)
                c->drawClean =
                    c->drawnVersion != 0 && c->collider->transform().version() == c->drawnVersion;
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
            if (c && c->collider && c->drawClean) c->version = c->collider->transform().version();
    }
}

}  // namespace zel
