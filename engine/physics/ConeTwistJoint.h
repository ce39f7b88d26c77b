// ConeTwistJoint: a ball joint whose `axis` may swing inside a cone and twist about itself
// (hips, shoulders, neck).
#pragma once

#include "engine/physics/Joint.h"

namespace zel {

class ConeTwistJoint : public Joint {
public:
    static void Describe(TypeBuilder<ConeTwistJoint>& r);
    float swing1Limit = 45;  // degrees, about the frame's y axis
    float swing2Limit = 45;  // degrees, about the frame's z axis
    float twistLimit = 20;   // degrees either way about `axis`
    // Keeps a loose limb calm (the solver's own damping of the swing).
    float damping = 0.01f;

    btTypedConstraint* Build(btRigidBody& a, btRigidBody* b, const btTransform& frameA,
                             const btTransform& frameB) const override;
};

}  // namespace zel
