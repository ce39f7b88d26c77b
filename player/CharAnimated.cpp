// CharAnimated: the landing clip's take-off event.
#include "player/CharAnimated.h"

#include "engine/scene/TypeRegistry.h"
#include "player/Player.h"
#include "tower/CurrentLevel.h"

namespace zel {

void CharAnimated::TriggerPlayerJump() {
    if (Player* p = tower::CurrentPlayer()) p->StartJumpIE();
}

ZEL_COMPONENT(CharAnimated) {
    r.Method("TriggerPlayerJump", &CharAnimated::TriggerPlayerJump);
}

}  // namespace zel
