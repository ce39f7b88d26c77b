// FollowBodyPart: keeps its object on a bone of the character (effects that ride on a hand or
// a foot of whichever body is showing).
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace zel {

class FollowBodyPart : public Component {
public:
    Ref<Transform> bodyPartToFollow;

    void Update() override { Follow(); }

private:
    void Follow();
};

}  // namespace zel
