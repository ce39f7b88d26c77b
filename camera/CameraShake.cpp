// The stun shake, laid on for rendering only.
#include "camera/CameraShake.h"

#include <cmath>

#include "engine/run/World.h"
#include "engine/scene/TypeRegistry.h"
#include "player/Player.h"
#include "player/PlayerLevel.h"

namespace zel {

// Also restarts a shake that is still running; two shakes never add up.
void CameraShake::Shake() {
    age_ = 0;
}

Vec2 CameraShake::Offset(float t) const {
    if (t < 0 || t >= duration || duration <= 0) return Vec2{0.0f};
    // Squared below, so the shake dies quickly: halfway through, fade is 0.5 and an amplitude of
    // 0.3 is down to 0.075.
    const float fade = 1.0f - t / duration;
    const float w = 2.0f * math::kPi * frequency * t;
    // Two unrelated wobbles, so it shakes rather than swings along one line.
    return amplitude * fade * fade * Vec2{std::sin(w), 0.6f * std::sin(1.7f * w + 1.1f)};
}

void CameraShake::Update() {
    Player* p = PlayerLevel::Get().CurrentPlayer();
    // A new player's present state is taken as already known, so switching to one that is falling
    // starts no shake.
    if (p != player_.get()) {
        player_ = p;
        wasStunned_ = p && p->isFalling;
    }
    // Only the change from not falling to falling counts; without wasStunned_ the shake would
    // restart every frame of the fall.
    if (p && p->isFalling && !wasStunned_ && !p->isDead) Shake();
    wasStunned_ = p && p->isFalling;
    if (age_ >= 0) {
        age_ += world().time.deltaTime;
        if (age_ >= duration) age_ = -1;
    }
}

void CameraShake::OnBeforeCameraRender() {
    applied_ = Vec3{0.0f};
    if (age_ < 0) return;
    const Vec2 o = Offset(age_);
    // The world offset is stored, so that exactly the same amount is taken off after rendering.
    applied_ = transform().Right() * o.x + transform().Up() * o.y;
    transform().SetPosition(transform().position() + applied_);
}

void CameraShake::OnAfterCameraRender() {
    if (applied_ == Vec3{0.0f}) return;
    transform().SetPosition(transform().position() - applied_);
    applied_ = Vec3{0.0f};
}

ZEL_COMPONENT(CameraShake) {
    r.Field("duration", &CameraShake::duration);
    r.Field("amplitude", &CameraShake::amplitude);
    r.Field("frequency", &CameraShake::frequency);
}

}  // namespace zel
