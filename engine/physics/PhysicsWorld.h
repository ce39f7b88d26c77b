// PhysicsWorld: the world module that owns the Bullet simulation. It runs one fixed step per
// PhysicsStep slot and delivers trigger and collision events in the PhysicsEvents slot.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/Physics.h"
#include "engine/run/WorldModule.h"

class btDiscreteDynamicsWorld;

namespace zel {

class Collider;
class Collider2D;
class Rigidbody;
class Joint;
class Transform;

class PhysicsWorld final : public WorldModule {
public:
    // Pairs of colliders Bullet may hold as touching or about to (its broadphase pairs): every
    // pair costs a contact cache, and 2,000 bodies heaped at one spot once took 5.5 GB. Past the
    // budget new pairs are refused (those objects pass through each other) and an error says so,
    // once per scene.
    static constexpr int kMaxPairs = 20000;

    explicit PhysicsWorld(World& w);
    ~PhysicsWorld() override;

    // Interpolating bodies: the stepped pose back before each step, the drawn pose after.
    void BeforeFixedStep() override;
    void PhysicsStep(float dt) override;
    void PhysicsEvents() override;
    void AfterFixedSteps() override;
    void SceneUnloaded() override;

    // Whether ray casts with QueryTriggers::UseGlobal hit trigger colliders.
    bool queriesHitTriggers = true;

    // How far the frame's time lies between the last physics state and the next, in [0, 1]:
    // the blend weight for Rigidbody::InterpolatedPose. Between steps, the transform of an
    // interpolating body shows that pose; FixedUpdate and the step see the stepped one.
    float InterpolationAlpha() const;

    bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                 uint32_t layerMask, QueryTriggers triggers);
    bool RayIntersection2D(const Vec3& origin, const Vec3& direction, RaycastHit2D& hit,
                           float maxDistance, uint32_t layerMask) const;

    // Counts, for tests and measurements.
    int bodyCount() const;
    int collisionObjectCount() const;
    int pairCount() const;
    long stepCount() const { return steps_; }
    btDiscreteDynamicsWorld& bullet();

    // Called by the components.
    void Register(Collider& c);
    void Unregister(Collider& c);
    void Register(Rigidbody& b);
    void Unregister(Rigidbody& b);
    void Register(Joint& j);
    void Unregister(Joint& j);
    void Register(Collider2D& c);
    void Unregister(Collider2D& c);
    // Something changed that the next step must look at (enabling, activation, settings).
    void MarkDirty() { dirty_ = true; }

private:
    // Shared by the Register / Unregister overloads: `back` is the proxy's pointer to its owner.
    template <class T, class P>
    void Link(T& owner, std::vector<std::unique_ptr<P>>& list, T* P::*back);
    template <class T, class P>
    void Unlink(T& owner, T* P::*back);
    // Brings Bullet in line with the scene: structure, layers, settings, moved objects.
    void SyncScene();
    struct Impl;
    std::unique_ptr<Impl> impl_;
    bool dirty_ = true;
    bool anyInterpolation_ = false;  // as of the last step; spares the per-frame walk
    bool anyDrawn_ = false;          // drawn poses stand in transforms
    double stepTime_ = -1;           // game time of the last step, kept in double: no drift
    long steps_ = 0;
};

}  // namespace zel
