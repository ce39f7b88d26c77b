// SpringJoint on Bullet's six-axis spring constraint: one sprung linear axis, the rest locked.
#include "engine/physics/SpringJoint.h"

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include "engine/physics/PhysicsProxies.h"

namespace zel {

btTypedConstraint* SpringJoint::Build(btRigidBody& a, btRigidBody* b, const btTransform& frameA,
                                      const btTransform& frameB) const {
    btRigidBody& other = b ? *b : btTypedConstraint::getFixedBody();
    // Frames as other (B) then own (A): the constraint measures A's travel in B's frame.
    auto* c = new btGeneric6DofSpring2Constraint(other, a, frameB, frameA);
    float lo = std::min(minDistance, maxDistance), hi = std::max(minDistance, maxDistance);
    c->setLinearLowerLimit(btVector3(lo, 0, 0));
    c->setLinearUpperLimit(btVector3(hi, 0, 0));
    c->setAngularLowerLimit(btVector3(0, 0, 0));
    c->setAngularUpperLimit(btVector3(0, 0, 0));
    c->enableSpring(0, true);
    c->setStiffness(0, spring);
    c->setDamping(0, damper);
    c->setEquilibriumPoint(0, 0);
    return c;
}

ZEL_COMPONENT(SpringJoint) {
    Joint::DescribeBase(r);
    r.Field("spring", &SpringJoint::spring);
    r.Field("damper", &SpringJoint::damper);
    r.Field("minDistance", &SpringJoint::minDistance);
    r.Field("maxDistance", &SpringJoint::maxDistance);
}

}  // namespace zel
