// CharAnimated: the landing clip's take-off event.
#include "player/CharAnimated.h"

#include "engine/scene/TypeRegistry.h"
#include "player/Player.h"
#include "player/PlayerLevel.h"

namespace zel {

void CharAnimated::TriggerPlayerJump() {
    if (Player* p = PlayerLevel::Get().CurrentPlayer()) p->StartJumpIE();
}

ZEL_COMPONENT(CharAnimated) {
    r.Method("TriggerPlayerJump", &CharAnimated::TriggerPlayerJump);
}

}  // namespace zel
