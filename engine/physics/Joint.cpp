// Joint: registration and the joint frames, fixed when the joint is first switched on.
#include "engine/physics/Joint.h"

#include "engine/physics/PhysicsProxies.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/run/World.h"
#include "engine/scene/GameObject.h"

namespace zel {

Joint::~Joint() {
    if (proxy_) proxy_->joint = nullptr;
}

void Joint::OnCreate() {
    if (connectedBody) CaptureFrames();
}

void Joint::OnEnable() {
    world().Module<PhysicsWorld>().Register(*this);
}

void Joint::OnDisable() {
    if (auto* m = world().FindModule<PhysicsWorld>()) m->MarkDirty();
}

void Joint::OnDestroy() {
    if (auto* m = world().FindModule<PhysicsWorld>()) m->Unregister(*this);
}

void Joint::CaptureFrames() {
    const Transform& t = transform();
    Vec3 ax = glm::length(axis) > 1e-6f ? glm::normalize(axis) : Vec3(1, 0, 0);
    // The frame's x is the joint axis; any pair of perpendiculars will do for the others.
    framePosA_ = anchor * t.lossyScale();
    frameRotA_ = math::FromToRotation(Vec3(1, 0, 0), ax);
    Pose ownPose{t.position(), t.rotation()};
    Pose frameWorld = Mul(ownPose, Pose{framePosA_, frameRotA_});
    Pose otherPose{};
    if (Rigidbody* b = connectedBody.get())
        otherPose = {b->transform().position(), b->transform().rotation()};
    Pose frameB = Mul(Inverse(otherPose), frameWorld);
    framePosB_ = frameB.position;
    frameRotB_ = frameB.rotation;
    captured_ = true;
}

}  // namespace zel
