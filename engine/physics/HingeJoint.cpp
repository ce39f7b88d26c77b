// HingeJoint on Bullet's hinge, which turns about the z of its frames.
#include "engine/physics/HingeJoint.h"

#include "engine/physics/PhysicsProxies.h"

namespace zel {

btTypedConstraint* HingeJoint::Build(btRigidBody& a, btRigidBody* b, const btTransform& frameA,
                                     const btTransform& frameB) const {
    // Our frames carry the axis along x; Bullet wants it along z.
    btTransform zToX(btQuaternion(btVector3(0, 1, 0), SIMD_HALF_PI));
    btRigidBody& other = b ? *b : btTypedConstraint::getFixedBody();
    // Bullet's hinge angle is minus the second body's turn against the first: with this body
    // first it is this body's turn (math::AngleAxis(angle, axis)) against the connected one.
    auto* h = new btHingeConstraint(a, other, frameA * zToX, frameB * zToX, false);
    if (useLimits) h->setLimit(minAngle * math::kDeg2Rad, maxAngle * math::kDeg2Rad);
    return h;
}

ZEL_COMPONENT(HingeJoint) {
    Joint::DescribeBase(r);
    r.Field("useLimits", &HingeJoint::useLimits);
    r.Field("minAngle", &HingeJoint::minAngle);
    r.Field("maxAngle", &HingeJoint::maxAngle);
}

}  // namespace zel
