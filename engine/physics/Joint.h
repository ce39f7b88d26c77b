// Joint: links the Rigidbody on its own object to `connectedBody` (or to the world when none).
// The joint frame is taken from the poses of the two bodies when the joint first becomes
// active, so a ragdoll's joints should first be switched on in their rest pose.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

class btTypedConstraint;
class btRigidBody;
class btTransform;

namespace zel {

class Rigidbody;
struct JointProxy;

class Joint : public Component {
public:
    ~Joint() override;

    Ref<Rigidbody> connectedBody;
    Vec3 anchor{0.0f};      // in the own object's local frame
    Vec3 axis{1.0f, 0, 0};  // main axis in the own object's local frame
    // Linked bodies do not collide with each other unless this is set.
    bool enableCollision = false;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    template <class T>
    static void DescribeBase(TypeBuilder<T>& r) {
        r.Field("connectedBody", &T::connectedBody);
        r.Field("anchor", &T::anchor);
        r.Field("axis", &T::axis);
        r.Field("enableCollision", &T::enableCollision);
    }

    // Builds the constraint between two bodies; frames are given in each body's own frame
    // (Bullet's, centred on the centre of mass). Joint axis = x of the frames.
    virtual btTypedConstraint* Build(btRigidBody& a, btRigidBody* b, const btTransform& frameA,
                                     const btTransform& frameB) const = 0;

private:
    friend class PhysicsWorld;
    void CaptureFrames();
    JointProxy* proxy_ = nullptr;
    bool captured_ = false;
    // Joint frame in each object's local frame (no scale), fixed at the first activation.
    Vec3 framePosA_{0.0f}, framePosB_{0.0f};
    Quat frameRotA_{1, 0, 0, 0}, frameRotB_{1, 0, 0, 0};
};

}  // namespace zel
