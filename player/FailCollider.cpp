// FailCollider: the character falls limp and the level is lost, once per level.
#include "player/FailCollider.h"

#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeRegistry.h"
#include "player/Player.h"
#include "player/PlayerLevel.h"

namespace zel {

void FailCollider::OnTriggerEnter(Collider& other) {
    Player* p = other.gameObject().GetComponentInParent<Player>();
    if (!p || !p->isMove) return;
    if (!p->isRagdoll) p->TransitionToRagdoll(0.0f, true);
    PlayerLevel::Get().PlayerFailed();
}

ZEL_COMPONENT(FailCollider) {}

}  // namespace zel
