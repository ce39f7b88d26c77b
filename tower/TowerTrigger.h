// TowerTrigger: a trigger on the tower that acts on its rider (the player room's landing and
// stun triggers). The trampoline arms its own while the spring rests and disarms them while it
// holds the rider.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace zel {

class TowerTrigger : public Component {
public:
    void SetArmed(bool armed) { gameObject().SetActive(armed); }
};

}  // namespace zel
