// SpringColliderCollision: on the spring's object. A limp (ragdoll) player has no landing
// animation to take off from, so its touch on the loaded spring starts the take-off instead;
// further touches are ignored for half a second.
#pragma once

#include "engine/scene/Component.h"

namespace zel {

class SpringColliderCollision : public Component {
public:
    static void Describe(TypeBuilder<SpringColliderCollision>& r);
    static constexpr float kTakeOffLock = 0.5f;

    bool isActive = true;

    void ToggleIsActive() { isActive = !isActive; }
    void OnCollisionEnter(Collision& collision) override;
};

}  // namespace zel
