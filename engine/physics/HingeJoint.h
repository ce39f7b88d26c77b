// HingeJoint: one axis of rotation (knees, elbows), optionally limited.
#pragma once

#include "engine/physics/Joint.h"

namespace zel {

class HingeJoint : public Joint {
public:
    static void Describe(TypeBuilder<HingeJoint>& r);
    bool useLimits = false;
    float minAngle = 0;  // degrees about `axis`
    float maxAngle = 0;

    btTypedConstraint* Build(btRigidBody& a, btRigidBody* b, const btTransform& frameA,
                             const btTransform& frameB) const override;
};

}  // namespace zel
