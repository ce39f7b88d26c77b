// StunCollider: a body part's touch outside a landing starts the stun routine, owned here.
#include "player/StunCollider.h"

#include "engine/physics/Collider.h"
#include "engine/scene/TypeRegistry.h"
#include "player/BodyPartProperties.h"
#include "player/Player.h"
#include "player/PlayerLevel.h"
#include "tower/TowerObject.h"

namespace zel {

void StunCollider::OnTriggerEnter(Collider& other) {
    player = PlayerLevel::Get().CurrentPlayer();
    Player* p = player.get();
    if (!p || p->isJumping || p->isFalling) return;
    HeadCollision(other.gameObject(), true);
}

void StunCollider::HeadCollision(GameObject& _collidedGO, bool _velToZero) {
    Player* p = player.get();
    auto* part = _collidedGO.GetComponent<BodyPartProperties>();
    // Only the character's own parts carry side values; a stray object stuns nobody.
    if (!p || !part) return;
    p->sideHorValue = part->sideHorValue;
    TowerObject* obj = towerObject.get();
    StartRoutine(p->InitializeStunIE(stunDuration, _velToZero, obj));
}

ZEL_COMPONENT(StunCollider) {
    r.Field("towerObject", &StunCollider::towerObject);
}

}  // namespace zel
