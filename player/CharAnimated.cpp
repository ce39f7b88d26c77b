// CharAnimated: the landing clip's take-off event.
#include "player/CharAnimated.h"

#include "engine/scene/TypeRegistry.h"
#include "player/Player.h"
#include "player/Rooms.h"

namespace zel {

void CharAnimated::TriggerPlayerJump() {
    if (Player* p = CurrentPlayer()) p->StartJumpIE();
}

ZEL_COMPONENT(CharAnimated) {
    r.Method("TriggerPlayerJump", &CharAnimated::TriggerPlayerJump);
}

}  // namespace zel
