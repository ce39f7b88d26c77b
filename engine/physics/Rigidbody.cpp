// Rigidbody: the game-facing side of a body; the simulation side lives in PhysicsWorld.
#include "engine/physics/Rigidbody.h"

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsProxies.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/run/World.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeRegistry.h"

namespace zel {
namespace {

// Each set bit zeroes its axis: with only the y bit set, (3, 5, 1) becomes (3, 0, 1).
Vec3 Mask(const Vec3& v, uint32_t c, uint32_t bx, uint32_t by, uint32_t bz) {
    return {c & bx ? 0.0f : v.x, c & by ? 0.0f : v.y, c & bz ? 0.0f : v.z};
}
Vec3 MaskLinear(const Vec3& v, uint32_t c) {
    return Mask(v, c, kFreezePositionX, kFreezePositionY, kFreezePositionZ);
}
Vec3 MaskAngular(const Vec3& v, uint32_t c) {
    return Mask(v, c, kFreezeRotationX, kFreezeRotationY, kFreezeRotationZ);
}

// A NaN or infinity would spread through the whole simulation; such writes are refused.
bool Finite(const Rigidbody& rb, const Vec3& v, const char* what) {
    if (std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) return true;
    Log::Error(std::string("physics: ignored a non-finite ") + what + " for the body on '" +
               rb.gameObject().name + "'");
    return false;
}

}  // namespace

Rigidbody::~Rigidbody() {
    // The world owns the proxy, so only its pointer back is cleared here. After Unregister proxy_
    // is already null and nothing is left to do.
    if (proxy_) proxy_->body = nullptr;
}

void Rigidbody::OnEnable() {
    world().Module<PhysicsWorld>().Register(*this);
}

void Rigidbody::OnDisable() {
    // The proxy stays linked while the component is disabled; the mark makes the next sync look at
    // the structure again. Only OnDestroy unlinks it.
    if (auto* m = world().FindModule<PhysicsWorld>()) m->MarkDirty();
}

void Rigidbody::OnDestroy() {
    if (auto* m = world().FindModule<PhysicsWorld>()) m->Unregister(*this);
}

bool Rigidbody::inWorld() const {
    // Registration alone makes just a proxy; the Bullet body is built later, during a sync.
    return proxy_ && proxy_->rb;
}

// Null until the Bullet body exists. Callers then fall back on the values kept in the component,
// so a body can be set up before its first step.
static btRigidBody* Live(const BodyProxy* p) {
    return p && p->rb ? p->rb.get() : nullptr;
}

Vec3 Rigidbody::velocity() const {
    // Once the body is live Bullet's value counts, not velocity_, which holds only what was last
    // set from this side. A kinematic body reports zero.
    if (auto* rb = Live(proxy_))
        return proxy_->kinematic ? Vec3(0.0f) : FromBt(rb->getLinearVelocity());
    return velocity_;
}

void Rigidbody::SetVelocity(const Vec3& v) {
    if (!Finite(*this, v, "velocity")) return;
    // Bullet's linear factor scales forces and the solver but not a velocity written directly.
    Vec3 m = MaskLinear(v, constraints);
    velocity_ = m;
    if (auto* rb = Live(proxy_); rb && !proxy_->kinematic) {
        rb->setLinearVelocity(ToBt(m));
        // Writing zero does not wake a sleeping body, so code that clears the velocity at every
        // step lets it rest.
        if (m != Vec3(0.0f)) rb->activate(true);
    }
}

Vec3 Rigidbody::angularVelocity() const {
    if (auto* rb = Live(proxy_))
        return proxy_->kinematic ? Vec3(0.0f) : FromBt(rb->getAngularVelocity());
    return angularVelocity_;
}

// Works like SetVelocity with the rotation bits: with x frozen, (2, 0, 1) is stored and written as
// (0, 0, 1).
void Rigidbody::SetAngularVelocity(const Vec3& w) {
    if (!Finite(*this, w, "angular velocity")) return;
    Vec3 m = MaskAngular(w, constraints);
    angularVelocity_ = m;
    if (auto* rb = Live(proxy_); rb && !proxy_->kinematic) {
        rb->setAngularVelocity(ToBt(m));
        if (m != Vec3(0.0f)) rb->activate(true);
    }
}

void Rigidbody::AddForce(const Vec3& f, ForceMode mode) {
    if (isKinematic || !Finite(*this, f, "force")) return;
    btRigidBody* rb = Live(proxy_);
    // The component's flag and the proxy's are both tested, as the proxy's copy can lag behind a
    // change the game has just made.
    if (rb && proxy_->kinematic) return;
    // The floor keeps the division by m below finite when mass is zero.
    float m = std::max(mass, 1e-4f);
    switch (mode) {
        case ForceMode::Force:
        case ForceMode::Acceleration: {
            // Bullet divides forces by mass, so an acceleration is multiplied by it first: 3 on a
            // mass of 2 becomes a force of 6 and speeds the body up by 3 again.
            Vec3 force = mode == ForceMode::Force ? f : f * m;
            if (rb) {
                rb->activate(true);
                rb->applyCentralForce(ToBt(force));
            } else {
                // No Bullet body to push yet, so forces add up here.
                pendingForce_ += force;
            }
            break;
        }
        case ForceMode::Impulse:
        case ForceMode::VelocityChange: {
            Vec3 impulse = mode == ForceMode::Impulse ? f : f * m;
            if (rb) {
                // A sleeping body ignores impulses until it is woken.
                rb->activate(true);
                rb->applyCentralImpulse(ToBt(impulse));
            } else {
                // Without a Bullet body the impulse becomes velocity at once: 6 on a mass of 2
                // adds 3. The freeze mask is applied by hand, which Bullet's own linear factor
                // does for a live body.
                velocity_ += MaskLinear(impulse / m, constraints);
            }
            break;
        }
    }
}

void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
    if (isKinematic || !Finite(*this, torque, "torque")) return;
    btRigidBody* rb = Live(proxy_);
    if (rb && proxy_->kinematic) return;
    if (mode == ForceMode::Force || mode == ForceMode::Acceleration) {
        if (rb) {
            rb->activate(true);
            rb->applyTorque(ToBt(torque));
        } else {
            pendingTorque_ += torque;
        }
    } else if (rb) {
        rb->activate(true);
        rb->applyTorqueImpulse(ToBt(torque));
    }
}

void Rigidbody::AddForceAtPosition(const Vec3& f, const Vec3& p, ForceMode mode) {
    btRigidBody* rb = Live(proxy_);
    // Without a live dynamic body there is no centre of mass to measure from, so the force acts
    // without any turning effect; AddForce also does the kinematic checks.
    if (!rb || proxy_->kinematic) {
        AddForce(f, mode);
        return;
    }
    // Bullet wants the lever arm from the centre of mass, in world axes. A force (3, 0, 0) applied
    // 2 above the centre gives a torque of (0, 0, -6).
    btVector3 rel = ToBt(p) - rb->getCenterOfMassPosition();
    float m = std::max(mass, 1e-4f);
    rb->activate(true);
    if (mode == ForceMode::Force || mode == ForceMode::Acceleration)
        rb->applyForce(ToBt(mode == ForceMode::Force ? f : f * m), rel);
    else
        rb->applyImpulse(ToBt(mode == ForceMode::Impulse ? f : f * m), rel);
}

Vec3 Rigidbody::position() const {
    // A pending move reads back at once, before the step has carried it out.
    if (moveTarget_) return target_.position;
    // Between steps the transform may show the drawn pose, so the stepped one is returned as long
    // as the versions match. A write by the game changes the version, and then the transform holds
    // the truth.
    if (inWorld() && hasPoses_ && proxy_->CleanVersion() == transform().version())
        return current_.position;
    return transform().position();
}

Quat Rigidbody::rotation() const {
    if (moveTarget_) return target_.rotation;
    if (inWorld() && hasPoses_ && proxy_->CleanVersion() == transform().version())
        return current_.rotation;
    return transform().rotation();
}

void Rigidbody::SetPosition(const Vec3& p) {
    // A teleport: the new transform version tells the next sync to place the Bullet body there.
    transform().SetPosition(p);
}
void Rigidbody::SetRotation(const Quat& r) {
    transform().SetRotation(r);
}

void Rigidbody::MovePosition(const Vec3& p) {
    if (!Finite(*this, p, "position")) return;
    // The first of the two Move calls fills in the other half from the present pose, so either may
    // come alone or first. This must precede setting moveTarget_, after which rotation() would
    // return the unfilled target.
    if (!moveTarget_) target_.rotation = rotation();
    target_.position = p;
    moveTarget_ = true;
}

void Rigidbody::MoveRotation(const Quat& r) {
    if (!moveTarget_) target_.position = position();
    // Normalized because a rotation needs a unit quaternion.
    target_.rotation = glm::normalize(r);
    moveTarget_ = true;
}

Vec3 Rigidbody::worldCenterOfMass() const {
    // The proxy's com is an offset in the body's own axes, hence the rotation below. Without a
    // proxy the result is simply the position.
    Vec3 com = proxy_ ? proxy_->com : Vec3(0.0f);
    return position() + rotation() * com;
}

bool Rigidbody::IsSleeping() const {
    btRigidBody* rb = Live(proxy_);
    return rb && !rb->isActive();
}

void Rigidbody::WakeUp() {
    if (btRigidBody* rb = Live(proxy_)) rb->activate(true);
}

void Rigidbody::Sleep() {
    btRigidBody* rb = Live(proxy_);
    if (!rb || proxy_->kinematic) return;
    // Motion is cleared first, or the body would carry on with its old velocity when woken.
    rb->setLinearVelocity(btVector3(0, 0, 0));
    rb->setAngularVelocity(btVector3(0, 0, 0));
    rb->setActivationState(ISLAND_SLEEPING);
}

Pose Rigidbody::InterpolatedPose(float alpha) const {
    if (!hasPoses_) return {transform().position(), transform().rotation()};
    if (interpolation != RigidbodyInterpolation::Interpolate) return current_;
    alpha = math::Clamp01(alpha);
    // Position blends linearly, rotation along the arc: from x = 2 to x = 4 an alpha of 0.25 gives
    // 2.5. Bodies that do not interpolate returned current_ above.
    return {previous_.position + (current_.position - previous_.position) * alpha,
            math::Slerp(previous_.rotation, current_.rotation, alpha)};
}

ZEL_COMPONENT(Rigidbody) {
    r.Field("mass", &Rigidbody::mass);
    r.Field("drag", &Rigidbody::drag);
    r.Field("angularDrag", &Rigidbody::angularDrag);
    r.Field("useGravity", &Rigidbody::useGravity);
    r.Field("isKinematic", &Rigidbody::isKinematic);
    r.Field("interpolation", &Rigidbody::interpolation);
    r.Field("collisionDetectionMode", &Rigidbody::collisionDetectionMode);
    r.Field("constraints", &Rigidbody::constraints);
    // Bound to the setters, not the fields, so values written by name also pass the finite check
    // and the freeze mask.
    r.Property("velocity", &Rigidbody::SetVelocity);
    r.Property("angularVelocity", &Rigidbody::SetAngularVelocity);
    r.Method("WakeUp", &Rigidbody::WakeUp);
    r.Method("Sleep", &Rigidbody::Sleep);
}

}  // namespace zel
