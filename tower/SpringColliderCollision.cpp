// The limp player's take-off from a loaded spring, locked for half a second after each.
#include "tower/SpringColliderCollision.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeRegistry.h"
#include "tower/TowerLevel.h"
#include "tower/TowerRider.h"

namespace zel {

void SpringColliderCollision::OnCollisionEnter(Collision& collision) {
    if (!isActive) return;
    GameObject* other = collision.collider ? &collision.collider->gameObject() : nullptr;
    if (!other || !other->CompareTag("Player")) return;
    TowerRider* p = TowerLevel::Get().CurrentRider();
    if (!p || !p->IsRagdoll() || !p->IsJumping()) return;
    StartTakeOff(*p);
}

void SpringColliderCollision::StartTakeOff(TowerRider& p) {
    p.StartJumpIE();
    awaiting_ = false;
    // A lock already running (a take-off at the deadline) ends on its own toggle.
    if (!isActive) return;
    isActive = false;
    Invoke("ToggleIsActive", kTakeOffLock);
}

void SpringColliderCollision::AwaitRagdollTakeOff() {
    awaiting_ = true;
    StartRoutine(TakeOffDeadline(++landing_));
}

Routine SpringColliderCollision::TakeOffDeadline(int landing) {
    co_await WaitForSeconds(kTakeOffDeadline);
    if (landing != landing_ || !awaiting_) co_return;
    TowerRider* p = TowerLevel::Get().CurrentRider();
    if (p && p->IsRagdoll() && p->IsJumping()) StartTakeOff(*p);
}

ZEL_COMPONENT(SpringColliderCollision) {
    r.Field("isActive", &SpringColliderCollision::isActive);
    r.Method("ToggleIsActive", &SpringColliderCollision::ToggleIsActive);
}

}  // namespace zel
