// TrampolineThrower: sits on the trampoline's animated rig, where the throw animation's events
// arrive. The events mark the throw for effects; nothing in the game reacts to them yet.
#pragma once

#include "engine/scene/Component.h"

namespace zel {

class Trampoline;

class TrampolineThrower : public Component {
public:
    static void Describe(TypeBuilder<TrampolineThrower>& r);
    Ref<Trampoline> trampoline;

    void PlayJumpParticle() {}
    void ThrowEnded() {}
};

}  // namespace zel
