// The follow: height from the take-off speed, depth from the combo, both glided into.
#include "camera/CameraFollow.h"

#include <cmath>

#include "camera/CameraTarget.h"
#include "engine/physics/Rigidbody.h"
#include "engine/run/World.h"
#include "engine/scene/SetupCheck.h"
#include "engine/scene/TypeRegistry.h"
#include "player/Player.h"
#include "player/PlayerLevel.h"

namespace zel {

// Move subtracts this height from the camera's new one to place the fog, so it must be read before
// the first Move changes the position.
void CameraFollow::Start() {
    heightOffset = transform().localPosition().y;
}

void CameraFollow::LateUpdate() {
    if (player == nullptr) {
        // The first frame with a new player only fetches it.
        SetPlayerAsTarget();
        return;
    }
    // A dead player's camera is left where it is, so this glide does not pull against an end move
    // tweening the same camera.
    if (player->isDead) return;
    Move(1);
    LookAtPlayer();
}

void CameraFollow::SetPlayerAsTarget() {
    player = PlayerLevel::Get().CurrentPlayer();
}

void CameraFollow::Move(float _timeMultiplier) {
    Player* p = player.get();
    if (!p || !Require(*p, p->rb, "rb")) return;
    Rigidbody* body = p->rb.get();
    const float dt = world().time.deltaTime;
    const float v = std::sqrt(p->currentJumpVelocity);
    const int c = p->jumpComboCount;
    const Vec3 P = body->transform().position();

    // With a take-off speed of 16, v is 4 and the camera aims 2.5 above the body.
    targetY = P.y + 0.5f * v + 0.5f;
    // A combo of 4 gives -6 - 1.5 = -7.5. A ragdoll ignores the combo and uses -10.
    const float desired = p->isRagdoll ? -10.0f : -6.0f - 0.375f * static_cast<float>(c);
    const float t1 = math::Clamp01(dt * 2.5f);
    targetZ = targetZ + (desired - targetZ) * t1;
    // Depth is eased twice: targetZ closes 2.5 * dt of its gap, then the camera closes 10 * dt of
    // its own. A frame of 0.02 s gives 0.05 and 0.2; the clamp keeps a long frame from
    // overshooting.
    const float t2 = math::Clamp01(dt * 10.0f * _timeMultiplier);

    Transform& t = transform();
    const Vec3 C = t.position();
    const Vec3 next = C + (Vec3(0.0f, targetY, targetZ) - C) * t2;
    t.SetPosition(next);
    if (GameObject* fog = fogTransform.get())
        fog->transform().SetLocalPosition(math::kUp * (next.y - heightOffset));
}

void CameraFollow::LookAtPlayer() {
    if (!Require(*this, lookTarget, "lookTarget")) return;
    CameraTarget* target = lookTarget.get();
    Transform& t = transform();
    const Vec3 L = target->transform().position();
    const Vec3 C = t.position();
    const Vec3 along = L - C;
    // Standing on the target leaves no direction to look along: keep the current rotation.
    if (glm::dot(along, along) < 1e-12f) return;
    const Quat R = math::LookRotation(along, math::kUp);
    // Turns by a fraction dt of the remaining angle, far more slowly than the position glides.
    t.SetRotation(math::Slerp(t.rotation(), R, math::Clamp01(world().time.deltaTime)));
}

ZEL_COMPONENT(CameraFollow) {
    r.Field("lookTarget", &CameraFollow::lookTarget);
    r.Field("fogTransform", &CameraFollow::fogTransform);
    r.Method("SetPlayerAsTarget", &CameraFollow::SetPlayerAsTarget);
    r.Method("LookAtPlayer", &CameraFollow::LookAtPlayer);
}

}  // namespace zel
