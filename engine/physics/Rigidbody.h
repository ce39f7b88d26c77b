// Rigidbody: puts its object under the physics simulation. A dynamic body moves its object's
// transform at every step; the transform moves a kinematic body. Colliders on the object and on
// children without a body of their own make up its shape.
#pragma once

#include <cstdint>

#include "engine/core/EnumRange.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace zel {

struct BodyProxy;

enum class RigidbodyInterpolation { None = 0, Interpolate = 1 };
enum class CollisionDetectionMode { Discrete = 0, Continuous = 1, ContinuousSpeculative = 2 };
ZEL_ENUM_RANGE(RigidbodyInterpolation, None, Interpolate)
ZEL_ENUM_RANGE(CollisionDetectionMode, Discrete, ContinuousSpeculative)
enum class ForceMode { Force = 0, Acceleration = 1, Impulse = 2, VelocityChange = 3 };

// Freezes, as bits: position along world x, y, z and rotation about x, y, z.
enum RigidbodyConstraints : uint32_t {
    kFreezeNone = 0,
    kFreezePositionX = 1u << 1,
    kFreezePositionY = 1u << 2,
    kFreezePositionZ = 1u << 3,
    kFreezeRotationX = 1u << 4,
    kFreezeRotationY = 1u << 5,
    kFreezeRotationZ = 1u << 6,
    kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
    kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
    kFreezeAll = kFreezePosition | kFreezeRotation,
};

struct Pose {
    Vec3 position{0.0f};
    Quat rotation{1, 0, 0, 0};
};

class Rigidbody : public Component {
public:
    static void Describe(TypeBuilder<Rigidbody>& r);
    ~Rigidbody() override;

    // Scene data and settings; every change is picked up at the next physics step.
    float mass = 1.0f;
    // Linear drag: velocity × max(0, 1 − drag · step) at every step.
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    RigidbodyInterpolation interpolation = RigidbodyInterpolation::None;
    CollisionDetectionMode collisionDetectionMode = CollisionDetectionMode::Discrete;
    uint32_t constraints = kFreezeNone;

    // Velocity in world units per second. Writes respect the freezes and wake the body.
    Vec3 velocity() const;
    void SetVelocity(const Vec3& v);
    // Radians per second about world axes.
    Vec3 angularVelocity() const;
    void SetAngularVelocity(const Vec3& w);

    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    // A change of momentum through the centre of mass, applied at once; wakes the body.
    void AddImpulse(const Vec3& impulse) { AddForce(impulse, ForceMode::Impulse); }
    void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vec3& force, const Vec3& worldPoint,
                            ForceMode mode = ForceMode::Force);

    // The body's pose: its object's world pose as of the last physics step (or as placed since),
    // not the drawn pose an interpolating body's transform shows between steps.
    Vec3 position() const;
    Quat rotation() const;
    // Teleports at the next step (velocity kept).
    void SetPosition(const Vec3& p);
    void SetRotation(const Quat& r);
    // Kinematic bodies travel to the target during the next step (pushing what is in the way);
    // dynamic bodies are placed there.
    void MovePosition(const Vec3& p);
    void MoveRotation(const Quat& r);
    Vec3 worldCenterOfMass() const;

    bool IsSleeping() const;
    void WakeUp();
    void Sleep();

    // What is drawn: the pose blended between the last two physics states with `alpha` in [0, 1]
    // (PhysicsWorld::InterpolationAlpha()). Without interpolation, the current pose. Between
    // steps the object's transform shows this pose (with alpha of the frame).
    Pose InterpolatedPose(float alpha) const;

    bool inWorld() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    BodyProxy* proxy_ = nullptr;
    // State kept while the body is not in the simulation (added this frame, switched off).
    Vec3 velocity_{0.0f};
    Vec3 angularVelocity_{0.0f};
    Vec3 pendingForce_{0.0f};  // force-like pushes for the next step
    Vec3 pendingTorque_{0.0f};
    Pose previous_{}, current_{};  // the last two physics states
    bool hasPoses_ = false;
    bool moveTarget_ = false;  // MovePosition / MoveRotation pending
    bool teleport_ = false;    // SetPosition / SetRotation pending
    Pose target_{};
};

}  // namespace zel
