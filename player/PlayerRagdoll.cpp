// Player, second half: the switch between the animated body and the ragdoll, and the pose blend
// that eases the animated skeleton out of the ragdoll's last pose.
#include <cmath>

#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/run/Random.h"
#include "engine/run/World.h"
#include "engine/tween/Tweens.h"
#include "player/BodyPartProperties.h"
#include "player/Player.h"
#include "tower/Trampoline.h"
#include "tower/TrampolineMesh.h"

namespace zel {
namespace {

// The rigid bodies on `t` and its active descendants, depth-first, parents first.
void CollectBodies(Transform& t, std::vector<Ref<Rigidbody>>& out) {
    if (auto* b = t.gameObject().GetComponent<Rigidbody>()) out.emplace_back(b);
    for (Transform* c : t.children())
        if (c->gameObject().activeSelf()) CollectBodies(*c, out);
}

}  // namespace

void Player::TransitionToRagdoll(float _signOfTrampoline, bool _applyForce) {
    float m = 1.0f;
    if (!isRagdoll) {
        size_t n = std::min(charRagdollTransforms.size(), charAnimationTransforms.size());
        for (size_t i = 0; i < n; ++i) {
            Transform* dst = charRagdollTransforms[i].get();
            Transform* src = charAnimationTransforms[i].get();
            if (!dst || !src) continue;
            dst->SetLocalPosition(src->localPosition());
            dst->SetLocalRotation(src->localRotation());
        }
        ragdollRigidbodies.clear();  // keeps its storage: the next switch allocates nothing
        if (ragdollHip) CollectBodies(*ragdollHip, ragdollRigidbodies);
        Vec3 v = rb ? rb->velocity() : Vec3(0.0f);
        for (const Ref<Rigidbody>& b : ragdollRigidbodies)
            if (b) b->SetVelocity(v);
        // The root's body is switched off rather than destroyed and switched on again on the
        // way back: a ragdoll bounce then builds no new simulation body.
        if (Rigidbody* own = rb.get(); own && &own->gameObject() == &gameObject())
            own->SetEnabled(false);
        rb = ragdollHip ? ragdollHip->gameObject().GetComponent<Rigidbody>() : nullptr;
        if (charAnimation) charAnimation->SetActive(false);
        if (charRagdoll) charRagdoll->SetActive(true);
        isRagdoll = true;
        m = 0.5f;
    }
    if (!_applyForce) return;
    // Straight down along the world while the hip stands upright, up while it is upside down.
    float u = rb ? rb->transform().Up().y : 0.0f;
    Vec3 d(0.0f, u > 0 ? -1.0f : (u < 0 ? 1.0f : 0.0f), 0.0f);
    for (const Ref<Rigidbody>& b : ragdollRigidbodies) {
        if (!b) continue;
        auto* part = b->gameObject().GetComponent<BodyPartProperties>();
        float s = part ? part->sideVerValue * _signOfTrampoline : 0.0f;
        if (s == 0) continue;
        float r = Random::Range(0.25f, m);
        b->AddImpulse(d * (r * s));
    }
}

void Player::TransitionToAnimation() {
    Transform& root = transform();
    Transform* hip = ragdollHip.get();
    if (hip) {
        float b = (root.position().y - hip->position().y) + defaultHipHeight;
        storedHipPos = hip->position();
        hip->SetPosition(hip->position() + math::kUp * b);
        root.SetPosition(root.position() - math::kUp * b);
        hip->SetPosition(hip->position() + math::kUp * (storedHipPos.y - hip->position().y));
    }
    if (stunParticle) stunParticle->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
    float v = rb ? rb->velocity().y : 0.0f;
    if (charRagdoll) charRagdoll->SetActive(false);
    if (charAnimation) charAnimation->SetActive(true);
    Rigidbody* own = GetComponent<Rigidbody>();
    if (!own) own = gameObject().AddComponent<Rigidbody>();
    // What a body added now would start with; the win sequence may have changed these.
    own->useGravity = true;
    own->isKinematic = false;
    SetRigidbodyProperties(*own);
    own->SetEnabled(true);
    rb = own;
    rb->SetVelocity(math::kUp * v);
    isRagdoll = false;
    BlendThePose();
}

void Player::BlendThePose() {
    if (storedHipPos == Vec3(0.0f)) return;
    storedHipPos = Vec3(0.0f);
    blendPoses = true;
    blendAmount = 1.0f;
    world()
        .Module<Tweens>()
        .FloatTo(
            *this, [this] { return blendAmount; }, [this](float a) { blendAmount = a; }, 0.0f,
            kPoseBlendTime)
        .SetEase(Ease::OutQuad)
        .OnComplete([this] {
            blendAmount = 1.0f;
            blendPoses = false;
            if (Trampoline* t = currentTrampoline.get(); t && t->trampolineMesh)
                t->trampolineMesh->ToggleSpringColliderLayer(false);
        });
    OverrideAnimationForBlendPos(blendAmount);
}

void Player::OverrideAnimationForBlendPos(float _blendAmount) {
    if (_blendAmount == -1.0f) _blendAmount = blendAmount;
    if (storedHipPos == Vec3(0.0f) && !blendPoses) return;
    float w = math::Clamp01(_blendAmount);
    size_t n = std::min(charAnimationTransforms.size(), charRagdollTransforms.size());
    if (n == 0) return;
    Transform* animHip0 = charAnimationTransforms[0].get();
    Transform* ragHip0 = charRagdollTransforms[0].get();
    if (animHip0 && ragHip0)
        animHip0->SetPosition(math::Lerp(animHip0->position(), ragHip0->position(), w));
    for (size_t i = 0; i < n; ++i) {
        Transform* a = charAnimationTransforms[i].get();
        Transform* r = charRagdollTransforms[i].get();
        if (a && r) a->SetRotation(math::Nlerp(a->rotation(), r->rotation(), w));
    }
}

}  // namespace zel
