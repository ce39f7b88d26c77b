// BodyPartProperties: the side values, fixed when the component is created.
#include "player/BodyPartProperties.h"

#include "engine/scene/TypeRegistry.h"

namespace zel {

// Turns the two side settings into signed factors once, at creation; a later change to a setting
// does not reach them.
void BodyPartProperties::OnCreate() {
    AssignSideVerticalValue();
    AssignSideHorizontalValue();
}

void BodyPartProperties::AssignSideVerticalValue() {
    switch (sideVer) {
        case SideVer::Left:
            sideVerValue = 1.0f;
            break;
        case SideVer::Right:
            sideVerValue = -1.0f;
            break;
        // Player::TransitionToRagdoll skips a part whose factor is 0, so one without a side gets
        // no impulse.
        default:
            sideVerValue = 0.0f;
            break;
    }
}

void BodyPartProperties::AssignSideHorizontalValue() {
    sideHorValue = sideHor == SideHor::Down ? -1.0f : 1.0f;
}

ZEL_COMPONENT(BodyPartProperties) {
    r.Field("sideVer", &BodyPartProperties::sideVer);
    r.Field("sideHor", &BodyPartProperties::sideHor);
}

}  // namespace zel
