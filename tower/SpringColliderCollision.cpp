// The limp player's take-off from a loaded spring, locked for half a second after each.
#include "tower/SpringColliderCollision.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeRegistry.h"
#include "game/Level.h"
#include "player/Player.h"

namespace zel {

void SpringColliderCollision::OnCollisionEnter(Collision& collision) {
    if (!isActive) return;
    GameObject* other = collision.collider ? &collision.collider->gameObject() : nullptr;
    if (!other || !other->CompareTag("Player")) return;
    Player* p = Level::CurrentPlayer();
    if (!p || !p->isRagdoll || !p->isJumping) return;
    p->StartJumpIE();
    isActive = false;
    Invoke("ToggleIsActive", kTakeOffLock);
}

ZEL_COMPONENT(SpringColliderCollision) {
    r.Field("isActive", &SpringColliderCollision::isActive);
    r.Method("ToggleIsActive", &SpringColliderCollision::ToggleIsActive);
}

}  // namespace zel
