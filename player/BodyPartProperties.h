// BodyPartProperties: which side of the body a ragdoll part or a collider of the character is on.
// The stun push and the ragdoll's tumble read the two values.
#pragma once

#include <cstdint>

#include "engine/core/EnumRange.h"
#include "engine/scene/Component.h"

namespace zel {

enum class SideVer : int32_t { None = 0, Left = 1, Right = 2 };
enum class SideHor : int32_t { Up = 0, Down = 1 };
ZEL_ENUM_RANGE(SideVer, None, Right)
ZEL_ENUM_RANGE(SideHor, Up, Down)

class BodyPartProperties : public Component {
public:
    static void Describe(TypeBuilder<BodyPartProperties>& r);
    SideVer sideVer = SideVer::None;
    SideHor sideHor = SideHor::Up;
    // Fixed when the component is created: None 0, Left 1, Right -1; Up 1, Down -1.
    float sideVerValue = 0;
    float sideHorValue = 0;

    void OnCreate() override;

private:
    void AssignSideVerticalValue();
    void AssignSideHorizontalValue();
};

}  // namespace zel
