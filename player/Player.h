// Player: the character on the root of the player template. While animated it is a physics body
// that moves only up and down: it lands on trampolines, takes off with a speed that grows with
// the combo, falls faster than it rises, and turns into a ragdoll when stunned.
#pragma once

#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Math.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/run/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "player/ComboDisplay.h"
#include "tower/TowerRider.h"

namespace zel {

class Trampoline;
class TowerObject;

class Player : public TowerRider {
public:
    static void Describe(TypeBuilder<Player>& r);
    // The body that carries the character now: the root's own while animated, the ragdoll
    // hip's while a ragdoll. Others read position and velocity through it.
    Ref<Rigidbody> rb;
    Ref<ParticleSystem> stunParticle;
    Ref<Animator> animator;
    Ref<GameObject> charAnimation;
    Ref<GameObject> charRagdoll;
    // The hip and its active descendants, depth-first, parents first; element i of both lists
    // is the same bone of the two skeletons. Filled once before the first frame.
    std::vector<Ref<Transform>> charAnimationTransforms;
    std::vector<Ref<Transform>> charRagdollTransforms;
    // Refilled at each switch to ragdoll, in the same order as the bones.
    std::vector<Ref<Rigidbody>> ragdollRigidbodies;
    Ref<Transform> animHip;
    Ref<Transform> ragdollHip;
    bool isMove = false;     // the level is running for this character
    bool isRagdoll = false;  // the ragdoll body is active
    bool isJumping = false;  // from a landing to the end of its jump routine
    bool isFalling = false;  // stunned
    // Take-off speed of the next jump: base + increment x combo.
    float currentJumpVelocity = 0;
    int jumpComboCount = 0;  // the last combo count received
    int bestComboCount = 0;  // the highest combo of this level: the win's gold bonus
    Ref<Trampoline> currentTrampoline;
    Ref<Trampoline> previousTrampoline;
    bool canFall = true;  // arms the fall animation, once per jump
    // Where `rb` stood at the end of the last frame; kept only while the level runs.
    Vec3 previousPosition{0.0f};
    float sideHorValue = 0;
    Ref<ComboDisplay> levelInfoUI;
    // Ragdoll hip position saved on the way back to animation; non-zero = a blend is pending.
    Vec3 storedHipPos{0.0f};
    bool blendPoses = false;
    float blendAmount = 1.0f;  // weight of the frozen ragdoll pose in the blend
    std::vector<Ref<GameObject>> trails;
    bool trailStatus = false;
    float defaultHipHeight = 0;  // animated hip above the root, measured before the first frame
    bool isDead = false;         // the level has ended for this character; never reset

    // Fixed durations, in seconds of game time.
    static constexpr float kCentringTurnTime = 0.4f;     // the tower's turn onto a landing
    static constexpr float kRagdollLaunchDelay = 0.35f;  // a ragdoll rests on the spring first
    static constexpr float kTakeOffTime = 0.1f;          // the kick to the end of the jump
    static constexpr float kPoseBlendTime = 0.5f;        // the ragdoll's pose into the animation

    // Read access to the fixed tuning values (tests, the camera rig).
    float InitialHeight() const { return initialHeight; }
    float BaseJumpVelocity() const { return baseJumpVelocity; }
    float JumpIncrement() const { return jumpIncrement; }
    float FallMultiplier() const { return fallMultiplier; }

    void StartMoving();
    void InitializeJump(Trampoline* _trampoline);
    void StartJumpIE() override;
    void UpdateJumpComboCount(int _comboCount) override;
    void SetTrailActivation(bool _isActive);
    void EndGame();
    float GetJumpVelocity() const { return currentJumpVelocity; }
    // The stun routine, not yet started: the caller starts it on itself.
    Routine InitializeStunIE(float _stunDuration, bool _velToZero, TowerObject* _towerObject);
    void SetIsFallingFalse();

    void TransitionToRagdoll(float _signOfTrampoline, bool _applyForce);
    void TransitionToAnimation();
    void BlendThePose();
    // -1 stands for the current `blendAmount`.
    void OverrideAnimationForBlendPos(float _blendAmount);

    bool IsMoving() const override { return isMove; }
    bool IsJumping() const override { return isJumping; }
    bool IsFalling() const override { return isFalling; }
    bool IsRagdoll() const override { return isRagdoll; }
    Trampoline* CurrentTrampoline() const override;
    Rigidbody* Body() const override { return rb.get(); }

    void OnCreate() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;

private:
    Routine JumpIE();
    void Initialize();
    void SetRigidbodyProperties(Rigidbody& body);
    void PlayerFallAnimationTransition();
    void ManipulateGravity();
    void FindLevelInfoUI();
    static void CollectBones(Transform& hip, std::vector<Ref<Transform>>& out);

    // Fixed tuning: construction values only, never scene data.
    float initialHeight = 1.0f;
    float baseJumpVelocity = 8.0f;
    float jumpIncrement = 1.0f;
    float fallMultiplier = 1.5f;
};

}  // namespace zel
