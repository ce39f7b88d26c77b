// CharAnimated: the landing clip's take-off event.
#include "player/CharAnimated.h"

#include "engine/scene/TypeRegistry.h"
#include "game/Level.h"
#include "player/Player.h"

namespace zel {

void CharAnimated::TriggerPlayerJump() {
    if (Player* p = Level::CurrentPlayer()) p->StartJumpIE();
}

ZEL_COMPONENT(CharAnimated) {
    r.Method("TriggerPlayerJump", &CharAnimated::TriggerPlayerJump);
}

}  // namespace zel
