// JumpCollider: starts a landing when a descending character reaches the trampoline.
#include "player/JumpCollider.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SetupCheck.h"
#include "engine/scene/TypeRegistry.h"
#include "player/Player.h"
#include "player/PlayerLevel.h"
#include "tower/SpringColliderCollision.h"
#include "tower/Trampoline.h"
#include "tower/TrampolineMesh.h"

namespace zel {

// Starts a landing when the current character comes down onto the trampoline. It filters out
// characters that are rising, stunned, already landing or coming from below, then hands over to
// Player::InitializeJump and readies the spring.
void JumpCollider::OnTriggerEnter(Collider& other) {
    if (!other.gameObject().CompareTag("Player")) return;
    Player* p = PlayerLevel::Get().CurrentPlayer();
    if (!p || p->isJumping || p->isFalling || !p->rb) return;
    if (p->rb->velocity().y > 0) return;
    if (!Require(*this, trampoline, "trampoline")) return;
    Trampoline* t = trampoline.get();
    // Below the trampoline now and at the end of the last frame: it came from underneath.
    float b = t->body ? t->body->transform().position().y : t->transform().position().y;
    float y = p->rb->transform().position().y;
    // Both heights must be below: with the trampoline at 5, a fall from 5.3 to 4.8 in one frame
    // still lands, while 4.7 to 4.8 does not.
    if (y < b && p->previousPosition.y < b) return;
    // Sets isJumping, so further contacts are turned away until the jump routine clears it.
    p->InitializeJump(t);
    if (!Require(*this, trampolineMesh, "trampolineMesh")) return;
    trampolineMesh->ToggleSpringColliderLayer(true);
    // Stays null for an animated character, which skips the ragdoll wait below.
    BoxCollider* spring = p->isRagdoll ? trampolineMesh->springCollider.get() : nullptr;
    if (auto* s = spring ? spring->GetComponent<SpringColliderCollision>() : nullptr)
        s->AwaitRagdollTakeOff();
}

ZEL_COMPONENT(JumpCollider) {
    r.Field("trampoline", &JumpCollider::trampoline);
    r.Field("trampolineMesh", &JumpCollider::trampolineMesh);
}

}  // namespace zel
