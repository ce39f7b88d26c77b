// FollowBodyPart: copies the followed bone's world pose every frame.
#include "player/FollowBodyPart.h"

#include "engine/scene/SetupCheck.h"
#include "engine/scene/TypeRegistry.h"

namespace zel {

void FollowBodyPart::Follow() {
    if (!Require(*this, bodyPartToFollow, "bodyPartToFollow")) return;
    const Transform& bone = *bodyPartToFollow;
    transform().SetPositionAndRotation(bone.position(), bone.rotation());
}

ZEL_COMPONENT(FollowBodyPart) {
    r.Field("bodyPartToFollow", &FollowBodyPart::bodyPartToFollow);
}

}  // namespace zel
