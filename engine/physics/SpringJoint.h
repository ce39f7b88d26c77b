// SpringJoint: holds its body at the pose it had relative to `connectedBody` (or the world) when
// first switched on, free only to travel along `axis` within limits, pulled back by a spring
// (a trampoline's spring under its cloth).
#pragma once

#include "engine/physics/Joint.h"

namespace zel {

class SpringJoint : public Joint {
public:
    static void Describe(TypeBuilder<SpringJoint>& r);
    SpringJoint() { axis = Vec3(0, 1, 0); }

    float spring = 100.0f;      // force per unit of travel
    float damper = 1.0f;        // force per unit of speed
    float minDistance = -1.0f;  // travel limits along `axis`, from the rest pose
    float maxDistance = 1.0f;

    btTypedConstraint* Build(btRigidBody& a, btRigidBody* b, const btTransform& frameA,
                             const btTransform& frameB) const override;
};

}  // namespace zel
