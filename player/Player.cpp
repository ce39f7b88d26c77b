// Player: set-up, the landing and take-off cycle, fall gravity, combo and trails, the stun
// routine and the end of the game.
#include "player/Player.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/run/Random.h"
#include "engine/run/World.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SetupCheck.h"
#include "engine/scene/TypeRegistry.h"
#include "player/BodyPartProperties.h"
#include "player/PlayerLevel.h"
#include "tower/Tower.h"
#include "tower/TowerObject.h"
#include "tower/Trampoline.h"
#include "tower/TrampolineMesh.h"

namespace zel {

void Player::OnCreate() {
    FindLevelInfoUI();
}

Trampoline* Player::CurrentTrampoline() const {
    return currentTrampoline.get();
}

void Player::FindLevelInfoUI() {
    levelInfoUI = gameObject().scene().FindObjectOfType<ComboDisplay>();
}

void Player::Start() {
    Initialize();
}

void Player::Initialize() {
    const PlayerLevel& level = PlayerLevel::Get();
    level.PlayerBuilt(*this);
    Tower* current = level.CurrentTower();
    if (current && !current->trampolines.empty()) {
        Trampoline* first = current->trampolines.front().get();
        if (first && first->playerPos)
            transform().SetPosition(first->playerPos->transform().position() +
                                    math::kUp * initialHeight);
        currentTrampoline = first;
        previousTrampoline = first;
    }
    if (animHip) CollectBones(*animHip, charAnimationTransforms);
    if (ragdollHip) CollectBones(*ragdollHip, charRagdollTransforms);
    if (rb) SetRigidbodyProperties(*rb);
    if (animHip) defaultHipHeight = animHip->position().y - transform().position().y;
    FindLevelInfoUI();
    // The ragdoll stays active in the template until here so that its joints take their
    // frames from the rest pose; from now on it waits switched off.
    if (!isRagdoll && charRagdoll) charRagdoll->SetActive(false);
}

void Player::CollectBones(Transform& hip, std::vector<Ref<Transform>>& out) {
    out.clear();
    // Depth-first, parents before children, siblings in order; a switched-off branch is no bone.
    auto walk = [&out](auto& self, Transform& t) -> void {
        out.emplace_back(&t);
        for (Transform* c : t.children())
            if (c->gameObject().activeSelf()) self(self, *c);
    };
    walk(walk, hip);
}

void Player::SetRigidbodyProperties(Rigidbody& body) {
    body.mass = 1.0f;
    body.drag = 1.0f;
    body.interpolation = RigidbodyInterpolation::Interpolate;
    body.collisionDetectionMode = CollisionDetectionMode::ContinuousSpeculative;
    body.constraints = kFreezePositionX | kFreezePositionZ | kFreezeRotation;
}

void Player::StartMoving() {
    isMove = true;
    if (!levelInfoUI) FindLevelInfoUI();
    if (levelInfoUI) levelInfoUI->StartComboText();
}

void Player::Update() {
    PlayerFallAnimationTransition();
    ManipulateGravity();
}

void Player::PlayerFallAnimationTransition() {
    if (!Require(*this, rb, "rb") || rb->velocity().y >= 0 || isRagdoll || !canFall) return;
    canFall = false;
    if (animator) {
        animator->SetInteger("randGoDown", Random::Range(0, 3));
        animator->SetTrigger("Floating");
    }
}

void Player::ManipulateGravity() {
    if (isFalling || !Require(*this, rb, "rb")) return;
    Vec3 v = rb->velocity();
    if (v.y >= 0) return;
    // Added in the frame loop with the frame time, so a descent feels heavier than the rise.
    float g = world().settings().gravity.y;
    rb->SetVelocity(v + math::kUp * (g * (fallMultiplier - 1.0f) * world().time.deltaTime));
}

void Player::FixedUpdate() {
    if (blendPoses) OverrideAnimationForBlendPos(blendAmount);
}

void Player::LateUpdate() {
    if (!isMove) return;
    if (blendPoses) OverrideAnimationForBlendPos(blendAmount);
    if (rb) previousPosition = rb->transform().position();
}

void Player::InitializeJump(Trampoline* _trampoline) {
    isJumping = true;
    previousTrampoline = currentTrampoline;
    currentTrampoline = _trampoline;
    if (Tower* current = PlayerLevel::Get().CurrentTower())
        current->AdjustRotationToCenterPlayer(kCentringTurnTime);
    if (animator) {
        animator->SetInteger("randGoUp", Random::Range(0, 1));
        animator->SetTrigger("Jump");
    }
    if (Trampoline* t = currentTrampoline.get()) {
        if (t->animator) t->animator->SetTrigger("jump");
        t->Visit(false);
    }
    // After the visit, so the bounce sounds at the combo it has just built.
    PlayerLevel::Get().PlayLanding(jumpComboCount);
}

void Player::StartJumpIE() {
    StartRoutine(JumpIE());
}

Routine Player::JumpIE() {
    if (isRagdoll) co_await WaitForSeconds(kRagdollLaunchDelay);
    if (isRagdoll) {
        float h = rb ? rb->velocity().y : 0.0f;
        // Each part keeps its vertical speed relative to the hip; the hip leaves at exactly the
        // take-off speed (its own difference is zero), and sideways drift is cleared.
        for (const Ref<Rigidbody>& b : ragdollRigidbodies)
            if (b) b->SetVelocity(math::kUp * (currentJumpVelocity + (b->velocity().y - h)));
    } else if (rb) {
        rb->SetVelocity(math::kUp * currentJumpVelocity);
    }
    // The trails show from a combo of 3; the take-off whooshes with them.
    if (jumpComboCount > 2) PlayerLevel::Get().PlayTakeOff();
    if (Trampoline* t = currentTrampoline.get(); t && t->trampolineMesh) {
        // A ragdoll's spring stays solid until its pose blend ends.
        if (!isRagdoll) t->trampolineMesh->ToggleSpringColliderLayer(false);
        t->trampolineMesh->PushSpringColliderUp();
    }
    co_await WaitForSeconds(kTakeOffTime);
    canFall = true;
    isJumping = false;
    if (isRagdoll) TransitionToAnimation();
}

void Player::UpdateJumpComboCount(int _comboCount) {
    jumpComboCount = _comboCount;
    bestComboCount = std::max(bestComboCount, _comboCount);
    currentJumpVelocity = baseJumpVelocity + jumpIncrement * static_cast<float>(_comboCount);
    SetTrailActivation(_comboCount > 2);
    if (levelInfoUI) levelInfoUI->UpdateComboText(jumpComboCount);
}

void Player::SetTrailActivation(bool _isActive) {
    for (const Ref<GameObject>& t : trails)
        if (t) t->SetActive(_isActive);
}

void Player::EndGame() {
    isMove = false;
    isDead = true;
    SetTrailActivation(false);
    if (levelInfoUI) levelInfoUI->EndComboText();
}

void Player::SetIsFallingFalse() {
    isFalling = false;
}

Routine Player::InitializeStunIE(float _stunDuration, bool _velToZero, TowerObject* _towerObject) {
    // The routine belongs to the stun trigger, so the character may be gone after a wait.
    Ref<Player> self(this);
    Ref<TowerObject> towerObject(_towerObject);
    if (isJumping || isFalling) {
        co_await NextFrame();
        if (!self) co_return;
    }
    isFalling = true;
    float dx = 0;
    Tower* current = PlayerLevel::Get().CurrentTower();
    if (TowerObject* obj = towerObject.get()) {
        if (Trampoline* t = obj->trampoline.get()) {
            t->Visit(true);
        } else if (current) {
            current->ResetTrampolineVisits();
            current->SetTrampolineColorsAndComboCount();
        }
        if (obj->body) dx = transform().position().x - obj->body->transform().position().x;
    }
    if (current) current->Shake(dx, _stunDuration);
    if (_velToZero && rb) rb->SetVelocity(Vec3(0.0f));
    TransitionToRagdoll(dx >= 0 ? 1.0f : -1.0f, true);
    if (stunParticle) stunParticle->Play();
    PlayerLevel::Get().PlayStun();
    Invoke("SetIsFallingFalse", _stunDuration);
}

ZEL_COMPONENT(Player) {
    r.Field("rb", &Player::rb);
    r.Field("stunParticle", &Player::stunParticle);
    r.Field("animator", &Player::animator);
    r.Field("charAnimation", &Player::charAnimation);
    r.Field("charRagdoll", &Player::charRagdoll);
    r.Field("animHip", &Player::animHip);
    r.Field("ragdollHip", &Player::ragdollHip);
    r.Field("trails", &Player::trails);
    // The take-off dust is the trampoline's own.
    r.Ignored("jumpParticle");
    r.Method("StartMoving", &Player::StartMoving);
    r.Method("StartJumpIE", &Player::StartJumpIE);
    r.Method("SetIsFallingFalse", &Player::SetIsFallingFalse);
    r.Method("EndGame", &Player::EndGame);
    r.Method("TransitionToAnimation", &Player::TransitionToAnimation);
    r.Method("BlendThePose", &Player::BlendThePose);
}

}  // namespace zel
