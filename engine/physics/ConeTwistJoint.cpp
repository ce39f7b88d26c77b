// ConeTwistJoint on Bullet's cone-twist constraint (twist about the frames' x).
#include "engine/physics/ConeTwistJoint.h"

#include "engine/physics/PhysicsProxies.h"

namespace zel {

// The constraint is allocated here and returned as a raw pointer, so the caller has to see to its
// deletion.
btTypedConstraint* ConeTwistJoint::Build(btRigidBody& a, btRigidBody* b, const btTransform& frameA,
                                         const btTransform& frameB) const {
    // With no connected body the joint hangs on Bullet's shared fixed body, which sits at the
    // origin, so frameB then acts as a world-space frame.
    btRigidBody& other = b ? *b : btTypedConstraint::getFixedBody();
    auto* c = new btConeTwistConstraint(a, other, frameA, frameB);
    // Bullet takes radians, measured from the centre: 45 degrees becomes about 0.785 either way.
    c->setLimit(swing1Limit * math::kDeg2Rad, swing2Limit * math::kDeg2Rad,
                twistLimit * math::kDeg2Rad);
    c->setDamping(damping);
    return c;
}

ZEL_COMPONENT(ConeTwistJoint) {
    Joint::DescribeBase(r);
    r.Field("swing1Limit", &ConeTwistJoint::swing1Limit);
    r.Field("swing2Limit", &ConeTwistJoint::swing2Limit);
    r.Field("twistLimit", &ConeTwistJoint::twistLimit);
    r.Field("damping", &ConeTwistJoint::damping);
}

}  // namespace zel
