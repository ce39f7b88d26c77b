// The look target's glide. It keeps moving after the player's death: the end moves look at it.
#include "camera/CameraTarget.h"

#include <algorithm>

#include "engine/physics/Rigidbody.h"
#include "engine/run/World.h"
#include "engine/scene/SetupCheck.h"
#include "engine/scene/TypeRegistry.h"
#include "player/Player.h"
#include "player/PlayerLevel.h"

namespace zel {

void CameraTarget::Update() {
    if (player == nullptr) player = PlayerLevel::Get().CurrentPlayer();
    if (player != nullptr) Move();
}

void CameraTarget::Move() {
    Player* p = player.get();
    if (!p || !Require(*p, p->rb, "rb")) return;
    Rigidbody* body = p->rb.get();
    const float vy = body->velocity().y;
    const float y = body->transform().position().y;
    // No lower limit: the faster the fall, the further down the camera looks.
    const float h = y + std::min(1.75f * vy, 2.0f) + 1.0f;
    Transform& t = transform();
    const Vec3 T = t.position();
    const float k = math::Clamp01(world().time.deltaTime * 3.0f);
    t.SetPosition(T + (math::kUp * h - T) * k);
}

ZEL_COMPONENT(CameraTarget) {
    r.Method("Move", &CameraTarget::Move);
}

}  // namespace zel
