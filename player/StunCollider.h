// StunCollider: a stun trigger on a tower object. A body part that touches it outside a landing
// stuns the character: combo cleared, tower jolted, ragdoll thrown.
#pragma once

#include "engine/scene/GameObject.h"
#include "tower/TowerTrigger.h"

namespace zel {

class Player;
class TowerObject;

class StunCollider : public TowerTrigger {
public:
    static void Describe(TypeBuilder<StunCollider>& r);
    Ref<TowerObject> towerObject;
    Ref<Player> player;  // the current character, stored at every contact

    float StunDuration() const { return stunDuration; }
    // Stuns the current character for a contact by the body part `_collidedGO`.
    void HeadCollision(GameObject& _collidedGO, bool _velToZero);

    void OnTriggerEnter(Collider& other) override;

private:
    float stunDuration = 0.25f;  // fixed: every stun lasts this long
};

}  // namespace zel
