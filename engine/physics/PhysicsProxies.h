// Internal to engine/physics: what the physics world keeps per component, with Bullet's types.
// Components hold a pointer to their proxy; the proxy outlives the component until the next step.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace zel {

class Joint;

// Kinds stored in a Bullet object's user index; its user pointer is the proxy.
enum ProxyKind { kColliderProxy = 1, kBodyProxy = 2 };

inline btVector3 ToBt(const Vec3& v) {
    return {v.x, v.y, v.z};
}
inline Vec3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(const Quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quat FromBt(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}
inline btTransform ToBt(const Pose& p) {
    return btTransform(ToBt(p.rotation), ToBt(p.position));
}
inline Pose FromBt(const btTransform& t) {
    return {FromBt(t.getOrigin()), FromBt(t.getRotation())};
}
inline Pose Mul(const Pose& a, const Pose& b) {
    return {a.position + a.rotation * b.position, a.rotation * b.rotation};
}
inline Pose Inverse(const Pose& p) {
    Quat ir = glm::conjugate(p.rotation);
    return {ir * -p.position, ir};
}
inline Pose Offset(const Vec3& v) {
    return {v, Quat(1, 0, 0, 0)};
}

struct BodyProxy;

struct ColliderProxy {
    // Parked: switched off but kept in Bullet, filtered out of every pair, so switching back
    // on (a trampoline's triggers at every landing) builds and allocates nothing.
    enum class Mode { None, Standalone, Child, Parked };
    Collider* collider = nullptr;  // null once the component is gone
    Mode mode = Mode::None;
    std::unique_ptr<btCollisionShape> shape;
    // Standalone: a kinematic btRigidBody (solid) or a plain btCollisionObject (trigger).
    std::unique_ptr<btCollisionObject> object;
    std::unique_ptr<btDefaultMotionState> motion;
    BodyProxy* owner = nullptr;  // the body it is part of (child) or carried by (trigger)
    uint32_t id = 0;             // fresh each time it enters the simulation; 0 = not in it
    int layer = 0;
    bool trigger = false;
    Collider::ShapeKey key;
    Vec3 center{0.0f};
    Vec3 scale{1.0f};
    uint64_t version = 0;               // transform version when last placed
    const Transform* parent = nullptr;  // a new parent may mean a new body
    int childIndex = -1;
    bool warnedStatic = false;
    // A child collider's transform version once its body's drawn pose was written; 0 when the
    // game had moved it before (then the next step must look at it).
    uint64_t drawnVersion = 0;
    bool drawClean = false;  // scratch of the draw and restore passes
    // Scratch of a restructuring pass.
    Mode wantMode = Mode::None;
    // Shape and object built ahead (switched off from the start), not yet in Bullet.
    bool prebuilt = false;
    bool addPrebuilt = false;  // switched on as built: added this sync
    BodyProxy* wantOwner = nullptr;
    Vec3 wantScale{1.0f};
    bool changed = false;
};

struct BodyProxy {
    Rigidbody* body = nullptr;  // null once the component is gone
    std::unique_ptr<btRigidBody> rb;
    // The storage of the last btRigidBody, destroyed but kept while the body is switched off,
    // so switching it on constructs a fresh one in place instead of allocating.
    struct SpareFree {
        void operator()(void* p) const { btRigidBody::operator delete(p); }
    };
    std::unique_ptr<void, SpareFree> spareRb;
    // Several colliders (or one on a child object) make a compound; a single collider on the
    // body's own object is used directly, which spares Bullet's compound pair bookkeeping.
    std::unique_ptr<btCompoundShape> compound;
    btCollisionShape* shape = nullptr;  // what the body collides with: compound or the child's
    std::unique_ptr<btDefaultMotionState> motion;
    std::vector<ColliderProxy*> children;  // by compound child index
    Vec3 com{0.0f};                        // centre of mass in the object's frame
    int layer = 0;
    bool kinematic = false;
    bool rebuild = true;
    float mass = 1;
    bool useGravity = true;
    uint32_t constraints = 0;
    CollisionDetectionMode ccd = CollisionDetectionMode::Discrete;
    uint64_t version = 0;
    int depth = 0;
    btTransform preStep;  // pose before the step, to hold frozen axes exactly
    Vec3 preVelocity{0.0f};
    // Interpolation: between steps the transform shows the drawn pose; the local values of the
    // stepped pose are put back before the next step, so physics never sees the drawn one.
    bool drawn = false;
    bool drawNow = false;      // scratch of the draw and restore passes
    bool targetMoved = false;  // kinematic: the last step moved it to a MovePosition target
    uint64_t drawnVersion = 0;
    Vec3 stepLocalPosition{0.0f};
    Quat stepLocalRotation{1, 0, 0, 0};
    // The transform version at which the transform still shows what physics knows.
    uint64_t CleanVersion() const { return drawn ? drawnVersion : version; }
    uint64_t CleanVersion(const ColliderProxy& child) const {
        return drawn ? child.drawnVersion : child.version;
    }
};

// Pose of a child collider in its body's frame (identity when the shape is used directly).
inline btTransform ChildTransform(const BodyProxy& bp, int childIndex) {
    if (bp.compound && childIndex >= 0 && childIndex < bp.compound->getNumChildShapes())
        return bp.compound->getChildTransform(childIndex);
    return btTransform::getIdentity();
}

struct JointProxy {
    Joint* joint = nullptr;
    std::unique_ptr<btTypedConstraint> constraint;
    btRigidBody* a = nullptr;
    btRigidBody* b = nullptr;
    bool waiting = false;  // a body it links is not in the simulation; retried when one comes
};

}  // namespace zel
