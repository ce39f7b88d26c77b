// TrampolineMesh: the trampoline's spring and cloth. Switches the spring between resting (on the
// "Void" layer, triggers armed) and holding the player (solid, triggers off, ring collider on),
// kicks it at take-off, and dips the cloth's blend shape after the spring every frame.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace zel {

class BoxCollider;
class MeshCollider;
class Rigidbody;
class SkinnedMeshRenderer;
class Trampoline;
class TowerTrigger;

class TrampolineMesh : public Component {
public:
    static void Describe(TypeBuilder<TrampolineMesh>& r);
    // The surface formula's half travel: the float just below the one nearest 0.3375, and
    // exactly twice it. The cloth's weight is 0 at +c, 50 at rest and 100 at -c.
    static constexpr float kC = 0x1.599998p-2f;   // 0.33749998
    static constexpr float kC2 = 0x1.599998p-1f;  // 0.67499995
    static constexpr float kRagdollFactor = 1.1f;
    static constexpr float kWeightScale = 100.0f;
    static constexpr float kSpringImpulse = 6.0f;

    Ref<Trampoline> trampoline;
    Ref<TowerTrigger> jumpCollider;  // the landing trigger
    Ref<TowerTrigger> stunCollider;
    Ref<BoxCollider> springCollider;
    Ref<Rigidbody> springRigidbody;
    Ref<SkinnedMeshRenderer> trampolineSkinnedMeshRenderer;
    int layer = 0;
    Vec3 initialPosition{0.0f};
    float initialY = 0;
    Ref<MeshCollider> ringCollider;

    void ToggleSpringColliderLayer(bool _isActive);
    void PushSpringColliderUp();
    void AdjustTrampolineMesh();

    void OnCreate() override;
    void LateUpdate() override { AdjustTrampolineMesh(); }
};

}  // namespace zel
