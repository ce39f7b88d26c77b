// FollowBodyPart: keeps its object on a bone of the character (effects that ride on a hand or
// a foot of whichever body is showing).
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace zel {

class FollowBodyPart : public Component {
public:
    static void Describe(TypeBuilder<FollowBodyPart>& r);
    Ref<Transform> bodyPartToFollow;

    // After the animation has posed the bones this frame, so what rides on them never lags.
    void LateUpdate() override { Follow(); }

private:
    void Follow();
};

}  // namespace zel
