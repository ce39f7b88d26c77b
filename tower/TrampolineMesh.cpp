// The spring's two states, its take-off kick, and the cloth's dip after the spring.
#include "tower/TrampolineMesh.h"

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/SetupCheck.h"
#include "engine/scene/TypeRegistry.h"
#include "tower/TowerLevel.h"
#include "tower/TowerRider.h"
#include "tower/TowerTrigger.h"
#include "tower/Trampoline.h"

namespace zel {

namespace {

// Switches a trampoline's spring between resting and holding the rider, and bends the cloth to the
// spring's height. OnCreate stores the spring's starting height, which AdjustTrampolineMesh later
// measures against in each LateUpdate. VoidLayer is looked up again at each release, so a project
// without that layer logs the error each time.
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

// True means the spring holds the rider: it goes to layer 0, both triggers go off and the ring
// collider comes on. False reverses these. Unset parts are skipped.
void TrampolineMesh::ToggleSpringColliderLayer(bool _isActive) {
    int l = _isActive ? 0 : VoidLayer(*this);
    if (BoxCollider* s = springCollider.get()) s->gameObject().SetLayer(l);
    layer = l;
    if (TowerTrigger* j = jumpCollider.get()) j->SetArmed(!_isActive);
    if (TowerTrigger* s = stunCollider.get()) s->SetArmed(!_isActive);
    if (MeshCollider* r = ringCollider.get()) r->SetEnabled(_isActive);
    // Drops the speed left from earlier swinging, so the hold starts from a still spring.
    if (_isActive)
        if (Rigidbody* rb = springRigidbody.get()) rb->SetVelocity(Vec3(0.0f));
}

void TrampolineMesh::PushSpringColliderUp() {
    BoxCollider* s = springCollider.get();
    // Takes the body on the spring collider's own object, not the springRigidbody field.
    if (Rigidbody* rb = s ? s->GetComponent<Rigidbody>() : nullptr)
        rb->AddImpulse(math::kUp * kSpringImpulse);
}

void TrampolineMesh::AdjustTrampolineMesh() {
    bool ready = Require(*this, springCollider, "springCollider");
    // Require stands left of && so that it still runs after an earlier failure and checks each
    // reference.
    ready = Require(*this, trampolineSkinnedMeshRenderer, "trampolineSkinnedMeshRenderer") && ready;
    ready = Require(*this, trampoline, "trampoline") && ready;
    if (!ready || !Require(*trampoline, trampoline->animator, "animator")) return;
    BoxCollider* spring = springCollider.get();
    Animator* anim = trampoline->animator.get();
    SkinnedMeshRenderer* surface = trampolineSkinnedMeshRenderer.get();
    float s = spring->transform().localPosition().y;
    float a = anim->transform().position().y;
    float m = surface->transform().position().y;
    // With a equal to m, a spring at initialY gives kC / kC2 = 0.5, so weight 50; 0.3375 lower
    // gives 100. Nothing clamps f, so further travel passes 0 or 100.
    float f = ((initialY + kC) - (s + (a - m))) / kC2;
    TowerRider* p = TowerLevel::Get().CurrentRider();
    // A limp rider deepens the dip by a tenth: 50 becomes 55.
    if (p && p->IsRagdoll()) f = f * kRagdollFactor;
    surface->SetBlendShapeWeight(0, f * kWeightScale);
}

// layer and initialY are not listed because OnCreate sets them.
ZEL_COMPONENT(TrampolineMesh) {
    r.Field("trampoline", &TrampolineMesh::trampoline);
    r.Field("jumpCollider", &TrampolineMesh::jumpCollider);
    r.Field("stunCollider", &TrampolineMesh::stunCollider);
    r.Field("springCollider", &TrampolineMesh::springCollider);
    r.Field("springRigidbody", &TrampolineMesh::springRigidbody);
    r.Field("trampolineSkinnedMeshRenderer", &TrampolineMesh::trampolineSkinnedMeshRenderer);
    r.Field("ringCollider", &TrampolineMesh::ringCollider);
    // The spring's joint partner and the cloth's old curves: the dip follows the spring instead.
    r.Ignored("connectedRigidbody").Ignored("curve1").Ignored("curve2").Ignored("curve3");
    r.Method("PushSpringColliderUp", &TrampolineMesh::PushSpringColliderUp);
}

}  // namespace zel
