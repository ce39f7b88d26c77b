// Tower: building what hangs on the tower, turning it by drag, push and centring, and the visit
// marks and ring colours of all its trampolines.
#include "tower/Tower.h"

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Screen.h"
#include "engine/scene/SetupCheck.h"
#include "engine/scene/Template.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/tween/Tweens.h"
#include "tower/Obstacle.h"
#include "tower/TowerLevel.h"
#include "tower/TowerRider.h"
#include "tower/Trampoline.h"

namespace zel {

namespace {

// The scalar part comes first, so this is no turn at all; the per-frame turns go back to it.
constexpr Quat kIdentity{1, 0, 0, 0};
// How far one shake turns the tower in all; Shake chooses the direction.
constexpr float kShakeDegrees = 20.0f;

float Yaw(const Quat& q) {
    return math::ToEuler(q).y;
}

// Creates one object per placement under `parent`: upright at the placement's height, turned by
// its angle, with its body pushed out to the tower's surface along its own forward axis.
template <class T>
void Mount(Tower& tower, const std::shared_ptr<Template>& prefab,
           const std::vector<Tower::TowerObjectTransform>& placements, std::vector<Ref<T>>& out,
           const char* prefix) {
    // Leaves before the checks below, so a tower with no placements of a kind needs no template
    // for it and logs nothing.
    if (placements.empty()) return;
    GameObject* parent = tower.trampolinesParent.get();
    GameObject* body = tower.body.get();
    const std::string where = "tower '" + tower.gameObject().name + "': ";
    if (!prefab || !parent || !body) {
        Log::Error(where + "cannot place " + prefix + " objects without " +
                   (!prefab   ? "their template"
                    : !parent ? "trampolinesParent"
                              : "body"));
        return;
    }
    // Takes the body to be one unit across at scale 1: an x scale of 3 gives a radius of 1.5.
    const float radius = 0.5f * body->transform().localScale().x;
    for (const Tower::TowerObjectTransform& p : placements) {
        GameObject* go = Instantiate(tower.world(), *prefab, Vec3(0.0f), kIdentity);
        if (!go) continue;  // the failed copy is logged by Instantiate
        T* item = go->GetComponent<T>();
        if (!item) {
            Log::Error(where + "template '" + prefab->path() + "' has no " + prefix +
                       " component on its root");
            // The copy already exists in the scene, so it has to go, or it would stay at the
            // origin without an entry in the list.
            tower.gameObject().scene().Destroy(go);
            continue;
        }
        out.push_back(item);
        Transform& t = go->transform();
        // The parent comes first because the position and rotation that follow are local to it.
        t.SetParent(&parent->transform(), true);
        t.SetLocalPosition({0, p.height, 0});
        t.SetLocalRotation(math::Euler(0, p.angle, 0));
        // Only the body moves out; the root stays on the axis, so its angle swings the body round
        // the column. With a radius of 1.5, angle 0 puts it at +z and angle 90 at +x, in the
        // parent's frame.
        if (GameObject* b = item->body.get()) b->transform().SetLocalPosition({0, 0, radius});
        // Numbered by place in the list, from "Trampoline_0"; a skipped placement leaves no gap,
        // so the number can be lower than the placement's index.
        go->name = prefix + ("_" + std::to_string(out.size() - 1));
    }
}

}  // namespace

void Tower::OnCreate() {
    Initialize();
}

// The player comes last and may not exist yet; Update and SetTrampolineColorsAndComboCount look
// again while the reference is empty.
void Tower::Initialize() {
    TowerLevel::Get().TowerBuilt(*this);
    if (LEVEL_DESIGN) {
        LEVELDESIGNTrampolines();
        LEVELDESIGNObstacles();
    } else {
        InstantiateTrampolines();
        InstantiateObstacles();
    }
    InstantiateFinish();
    GetPlayerReference();
}

// Collects trampolines already standing under trampolinesLDP instead of building them, so the
// template and the placement list play no part in this mode.
void Tower::LEVELDESIGNTrampolines() {
    if (!Require(*this, trampolinesLDP, "trampolinesLDP")) return;
    std::vector<Trampoline*> found;
    trampolinesLDP->GetComponentsInChildren(found);
    for (Trampoline* t : found) trampolines.push_back(t);
}

void Tower::LEVELDESIGNObstacles() {
    if (!Require(*this, obstaclesLDP, "obstaclesLDP")) return;
    std::vector<Obstacle*> found;
    obstaclesLDP->GetComponentsInChildren(found);
    for (Obstacle* o : found) obstacles.push_back(o);
}

void Tower::InstantiateTrampolines() {
    Mount(*this, trampolinePrefab, trampolineTransforms, trampolines, "Trampoline");
}

void Tower::InstantiateObstacles() {
    Mount(*this, obstaclePrefab, obstacleTransforms, obstacles, "Obstacle");
}

void Tower::InstantiateFinish() {
    if (!finishPrefab) {
        Log::Error("tower '" + gameObject().name + "': no finishPrefab");
        return;
    }
    GameObject* go = Instantiate(world(), *finishPrefab, Vec3(0.0f), kIdentity);
    if (!go) return;
    finishGO = go;
    go->transform().SetParent(&transform(), true);
    // Puts the finish on top of a body that is two units tall at scale 1 and stands on the tower's
    // origin: a y scale of 10 gives 20. Without a body it sits at the origin.
    float h = body ? 2.0f * body->transform().localScale().y : 0.0f;
    go->transform().SetLocalPosition({0, h, 0});
}

void Tower::GetPlayerReference() {
    player = TowerLevel::Get().CurrentRider();
}

void Tower::OnEnable() {
    dragListener_ = world().Module<Input>().AddDragMoveListener(*this, &Tower::RotateByDrag);
}

void Tower::OnDisable() {
    // A negative id means no listener is registered, so a repeated disable removes nothing.
    if (dragListener_ >= 0) world().Module<Input>().RemoveDragMoveListener(dragListener_);
    dragListener_ = -1;
}

void Tower::RotateByDrag(int fingerindex, Vec2 /*fingerpos*/, Vec2 delta) {
    TowerRider* p = player.get();
    // Only the first finger turns the tower, and not while the player is in the air or the
    // centring tween owns the rotation.
    if (!p || p->IsJumping() || p->IsFalling() || fingerindex != 0 || isAdjusting) return;
    const int width = Screen::width();
    if (width <= 0) return;
    float k = DragTurn(delta.x, static_cast<float>(width), world().time.deltaTime);
    Quat r = math::Euler(0, -k, 0);
    targetRotation = transform().rotation() * r;
    // Multiplied in rather than assigned, so several drag events before one Update add up. This is
    // what carries the drag to the transform, as Update reads targetRotation afresh.
    inputRotationAdd = inputRotationAdd * r;
}

void Tower::Update() {
    // Starts from the real rotation each frame, so turns made by the centring tween are kept.
    targetRotation = transform().rotation();
    if (!player) GetPlayerReference();
    TowerRider* p = player.get();
    if (!p) return;
    // Returns without touching the transform; LateUpdate still drops the turns gathered this
    // frame, so they do not come out later as a jump.
    if (!p->IsMoving() || p->IsJumping()) return;
    // Has to run before the product below, which takes in the turn it adds.
    TargetRotationByShake();
    targetRotation = targetRotation * (inputRotationAdd * tweenRotationAdd);
    // Normalised because rounding in repeated products would slowly pull the quaternion off unit
    // length.
    transform().SetRotation(glm::normalize(targetRotation));
}

void Tower::LateUpdate() {
    inputRotationAdd = kIdentity;
    tweenRotationAdd = kIdentity;
}

void Tower::TargetRotationByShake() {
    if (!isShake) return;
    // The turn still missing to the tweened angle: 35 wanted at a yaw of 30 adds 5. A drag in the
    // same frame is made up for in the next, so the shake wins. A difference off by a full circle
    // gives the same rotation.
    float d = shakedAngle - Yaw(targetRotation);
    tweenRotationAdd = tweenRotationAdd * math::Euler(0, d, 0);
}

void Tower::Shake(float _distance, float _stunDuration) {
    isShake = true;
    // Only the sign of the distance counts, and zero counts as positive. From a yaw of 40, a
    // distance of -0.3 ends at 20.
    float s = _distance >= 0 ? 1.0f : -1.0f;
    shakedAngle = Yaw(targetRotation);
    world()
        .Module<Tweens>()
        .FloatTo(
            *this, [this] { return shakedAngle; }, [this](float v) { shakedAngle = v; },
            shakedAngle + kShakeDegrees * s, _stunDuration)
        .SetEase(Ease::OutQuad)
        .OnComplete([this] { isShake = false; });
}

void Tower::AdjustRotationToCenterPlayer(float _adjustDuration) {
    // Blocks drags until the tween completes.
    isAdjusting = true;
    // The yaw that turns the trampoline's direction from the axis onto the player's. Worked out
    // directly rather than as a general from-to rotation, which for opposite directions may
    // pick a tilting axis.
    float yaw = 0;
    TowerRider* p = player.get();
    Trampoline* tr = p ? p->CurrentTrampoline() : nullptr;
    Rigidbody* prb = p ? p->Body() : nullptr;
    GameObject* b = tr ? tr->body.get() : nullptr;
    // If anything is missing, yaw stays 0 and the tween still runs, so that its completion clears
    // isAdjusting.
    if (prb && b) {
        Vec3 t = transform().position();
        Vec3 pp = prb->transform().position();
        Vec3 bp = b->transform().position();
        Vec2 from{bp.x - t.x, bp.z - t.z}, to{pp.x - t.x, pp.z - t.z};
        // A point on the axis has no direction to turn from or to. Otherwise, a trampoline at +x
        // and a player at +z give atan2(-1, 0), a yaw of -90, which carries +x onto +z.
        if (glm::length(from) > 1e-6f && glm::length(to) > 1e-6f)
            yaw = std::atan2(from.y * to.x - from.x * to.y, from.x * to.x + from.y * to.y) *
                  math::kRad2Deg;
    }
    // Repeat360 makes -90 into 270, and the Shortest mode turns it back by 90 rather than the long
    // way round.
    world()
        .Module<Tweens>()
        .LocalRotateBy(transform(), {0, math::Repeat360(yaw), 0}, _adjustDuration,
                       RotateMode::Shortest)
        .SetEase(Ease::OutQuad)
        .OnComplete([this] {
            isAdjusting = false;
            targetRotation = transform().rotation();
        });
}

// Clears the marks only; the rings keep their colours until SetTrampolineColorsAndComboCount runs.
void Tower::ResetTrampolineVisits() {
    for (const Ref<Trampoline>& t : trampolines)
        if (Trampoline* tr = t.get()) tr->isVisited = false;
}

// Recounts from the marks on every call instead of keeping a running total, so the combo count and
// the colours agree: three visited trampolines give colour 1 on those three and a count of 3.
void Tower::SetTrampolineColorsAndComboCount() {
    int count = 0;
    for (const Ref<Trampoline>& t : trampolines) {
        Trampoline* tr = t.get();
        if (!tr) continue;
        if (tr->isVisited) ++count;
        tr->SetColor(tr->isVisited ? 1 : 0);
    }
    if (!player) GetPlayerReference();
    if (TowerRider* p = player.get()) p->UpdateJumpComboCount(count);
}

// Takes a placement as [12.5, 90] or as an object with named members. The failing returns use the
// comma operator: they set err, then yield false.
bool FieldCodec<Tower::TowerObjectTransform>::Read(const Json& j, Tower::TowerObjectTransform& v,
                                                   LoadContext& ctx, std::string& err) {
    if (j.is_array()) {
        if (j.size() != 2) return err = "expected [height, angle]", false;
        return FieldCodec<float>::Read(j[0], v.height, ctx, err) &&
               FieldCodec<float>::Read(j[1], v.angle, ctx, err);
    }
    if (!j.is_object()) return err = "expected a placement {\"height\": h, \"angle\": a}", false;
    // Members left out get their defaults instead of what v held before.
    v = {};
    for (auto it = j.begin(); it != j.end(); ++it) {
        float* f = it.key() == "height" ? &v.height : it.key() == "angle" ? &v.angle : nullptr;
        // An unknown name is an error, so a misspelt member cannot pass as a default.
        if (!f) return err = "unknown placement member '" + it.key() + "'", false;
        if (!FieldCodec<float>::Read(it.value(), *f, ctx, err))
            return err = it.key() + ": " + err, false;
    }
    return true;
}

ZEL_COMPONENT(Tower) {
    r.Field("LEVEL_DESIGN", &Tower::LEVEL_DESIGN);
    r.Field("body", &Tower::body);
    r.Field("rb", &Tower::rb);
    r.Field("finishPrefab", &Tower::finishPrefab);
    r.Field("trampolinesParent", &Tower::trampolinesParent);
    r.Field("trampolinePrefab", &Tower::trampolinePrefab);
    r.Field("trampolineTransforms", &Tower::trampolineTransforms);
    r.Field("trampolinesLDP", &Tower::trampolinesLDP);
    r.Field("obstaclesLDP", &Tower::obstaclesLDP);
    r.Field("obstaclePrefab", &Tower::obstaclePrefab);
    r.Field("obstacleTransforms", &Tower::obstacleTransforms);
    // The shake runs on its own ease, and obstacles hang under trampolinesParent.
    r.Ignored("shakeEase").Ignored("obstaclesParent");
    // Registered by name, so these two can be reached through a string as well as from code.
    r.Method("ResetTrampolineVisits", &Tower::ResetTrampolineVisits);
    r.Method("SetTrampolineColorsAndComboCount", &Tower::SetTrampolineColorsAndComboCount);
}

}  // namespace zel
