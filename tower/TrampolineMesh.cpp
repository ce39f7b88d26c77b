// The spring's two states, its take-off kick, and the cloth's dip after the spring.
#include "tower/TrampolineMesh.h"

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/TypeRegistry.h"
#include "tower/TowerLevel.h"
#include "tower/TowerRider.h"
#include "tower/TowerTrigger.h"
#include "tower/Trampoline.h"

namespace zel {

namespace {

int VoidLayer(TrampolineMesh& m) {
    int v = m.world().settings().LayerIndex("Void");
    if (v < 0) {
        // Without it the resting spring would stay solid: a set-up fault of the project.
        Log::Error("trampoline '" + m.gameObject().name +
                   "': the project defines no layer \"Void\"; the spring rests on layer 0");
        v = 0;
    }
    return v;
}

}  // namespace

void TrampolineMesh::OnCreate() {
    layer = VoidLayer(*this);
    if (BoxCollider* s = springCollider.get()) initialY = s->transform().localPosition().y;
}

void TrampolineMesh::ToggleSpringColliderLayer(bool _isActive) {
    int l = _isActive ? 0 : VoidLayer(*this);
    if (BoxCollider* s = springCollider.get()) s->gameObject().SetLayer(l);
    layer = l;
    if (TowerTrigger* j = jumpCollider.get()) j->SetArmed(!_isActive);
    if (TowerTrigger* s = stunCollider.get()) s->SetArmed(!_isActive);
    if (MeshCollider* r = ringCollider.get()) r->SetEnabled(_isActive);
    if (_isActive)
        if (Rigidbody* rb = springRigidbody.get()) rb->SetVelocity(Vec3(0.0f));
}

void TrampolineMesh::PushSpringColliderUp() {
    BoxCollider* s = springCollider.get();
    if (Rigidbody* rb = s ? s->GetComponent<Rigidbody>() : nullptr)
        rb->AddImpulse(math::kUp * kSpringImpulse);
}

void TrampolineMesh::AdjustTrampolineMesh() {
    BoxCollider* spring = springCollider.get();
    Trampoline* t = trampoline.get();
    Animator* anim = t ? t->animator.get() : nullptr;
    SkinnedMeshRenderer* surface = trampolineSkinnedMeshRenderer.get();
    if (!spring || !anim || !surface) return;
    float s = spring->transform().localPosition().y;
    float a = anim->transform().position().y;
    float m = surface->transform().position().y;
    float f = ((initialY + kC) - (s + (a - m))) / kC2;
    TowerRider* p = TowerLevel::Get().CurrentRider();
    if (p && p->IsRagdoll()) f = f * kRagdollFactor;
    surface->SetBlendShapeWeight(0, f * kWeightScale);
}

ZEL_COMPONENT(TrampolineMesh) {
    r.Field("trampoline", &TrampolineMesh::trampoline);
    r.Field("jumpCollider", &TrampolineMesh::jumpCollider);
    r.Field("stunCollider", &TrampolineMesh::stunCollider);
    r.Field("springCollider", &TrampolineMesh::springCollider);
    r.Field("springRigidbody", &TrampolineMesh::springRigidbody);
    r.Field("connectedRigidbody", &TrampolineMesh::connectedRigidbody);
    r.Field("trampolineSkinnedMeshRenderer", &TrampolineMesh::trampolineSkinnedMeshRenderer);
    r.Field("ringCollider", &TrampolineMesh::ringCollider);
    r.Field("curve1", &TrampolineMesh::curve1);
    r.Field("curve2", &TrampolineMesh::curve2);
    r.Field("curve3", &TrampolineMesh::curve3);
    r.Method("PushSpringColliderUp", &TrampolineMesh::PushSpringColliderUp);
}

}  // namespace zel
