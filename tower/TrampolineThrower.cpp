// Registration of the trampoline animation's event receivers.
#include "tower/TrampolineThrower.h"

#include "engine/scene/TypeRegistry.h"
#include "tower/Trampoline.h"

namespace zel {

// The animation events call these by name.
ZEL_COMPONENT(TrampolineThrower) {
    r.Field("trampoline", &TrampolineThrower::trampoline);
    r.Method("PlayJumpParticle", &TrampolineThrower::PlayJumpParticle);
    r.Method("ThrowEnded", &TrampolineThrower::ThrowEnded);
}

}  // namespace zel
