// Tower: the component on a tower template's root. It builds the trampolines, obstacles and
// finish that hang on the tower, turns the tower under the player's drag, centring turns and
// stun pushes, and keeps the visit marks and ring colours of its trampolines.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/GameObject.h"

namespace zel {

class Obstacle;
class Rigidbody;
class Template;
class TowerRider;
class Trampoline;

class Tower : public Component {
public:
    static void Describe(TypeBuilder<Tower>& r);
    // A drag is measured in pixels of a screen kDragReferenceWidth wide, so a swipe across the
    // screen turns the tower as far on every phone: kDragDegreesPerPixel degrees per such pixel
    // and second of frame time.
    static constexpr float kDragReferenceWidth = 1920.0f;
    static constexpr float kDragDegreesPerPixel = 5.0f;
    // Degrees the tower turns back (its yaw falls) for a drag of `dx` pixels on a screen `width`
    // pixels wide in a frame of `dt` seconds; DragForTurn is the drag that turns it `degrees`.
    static float DragTurn(float dx, float width, float dt) {
        return dt * ((dx * kDragReferenceWidth) / width) * kDragDegreesPerPixel;
    }
    static float DragForTurn(float degrees, float width, float dt) {
        return degrees * width / (dt * kDragReferenceWidth * kDragDegreesPerPixel);
    }
    // One placement on the tower: `height` along the parent's local up axis, `angle` the yaw
    // in degrees about it (positive turns +z towards +x).
    struct TowerObjectTransform {
        float height = 0;
        float angle = 0;
    };

    bool LEVEL_DESIGN = false;
    Ref<GameObject> body;
    Ref<Rigidbody> rb;
    std::shared_ptr<Template> finishPrefab;
    Ref<GameObject> trampolinesParent;
    std::shared_ptr<Template> trampolinePrefab;
    std::vector<TowerObjectTransform> trampolineTransforms;
    std::vector<Ref<Trampoline>> trampolines;
    Ref<GameObject> trampolinesLDP;
    Ref<GameObject> obstaclesLDP;
    std::shared_ptr<Template> obstaclePrefab;
    std::vector<TowerObjectTransform> obstacleTransforms;
    std::vector<Ref<Obstacle>> obstacles;
    Ref<TowerRider> player;
    Quat targetRotation{1, 0, 0, 0};
    Quat inputRotationAdd{1, 0, 0, 0};
    Quat tweenRotationAdd{1, 0, 0, 0};
    bool isShake = false;
    float shakedAngle = 0;
    bool isAdjusting = false;
    Ref<GameObject> finishGO;

    // Construction, run when the component is created.
    void Initialize();
    void LEVELDESIGNTrampolines();
    void LEVELDESIGNObstacles();
    void InstantiateTrampolines();
    void InstantiateObstacles();
    void InstantiateFinish();
    void GetPlayerReference();

    // Rotation.
    void RotateByDrag(int fingerindex, Vec2 fingerpos, Vec2 delta);
    void AdjustRotationToCenterPlayer(float _adjustDuration);
    void Shake(float _distance, float _stunDuration);
    void TargetRotationByShake();

    // Visit marks and ring colours of every trampoline.
    void ResetTrampolineVisits();
    void SetTrampolineColorsAndComboCount();

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void LateUpdate() override;

private:
    int dragListener_ = -1;
};

// Scene data: a placement is {"height": h, "angle": a} (either may be left out) or [h, a].
template <>
struct FieldCodec<Tower::TowerObjectTransform> {
    static bool Read(const Json& j, Tower::TowerObjectTransform& v, LoadContext& ctx,
                     std::string& err);
};

}  // namespace zel
