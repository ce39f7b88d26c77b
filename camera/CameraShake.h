// CameraShake: a short shake of the camera when the character is stunned. It is an offset laid
// on the camera only while it renders and taken off again straight after, so the follow and the
// win and lose moves never see it; it dies away by itself within `duration`.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace zel {

class Player;

class CameraShake : public Component {
public:
    static void Describe(TypeBuilder<CameraShake>& r);
    float duration = 0.4f;    // seconds
    float amplitude = 0.3f;   // world units at the start, falling to 0
    float frequency = 23.0f;  // wobbles per second

    void Shake();
    bool isShaking() const { return age_ >= 0; }
    // The offset `t` seconds into a shake, in the camera's right and up directions; zero from
    // `duration` on.
    Vec2 Offset(float t) const;

    void Update() override;
    void OnBeforeCameraRender() override;
    void OnAfterCameraRender() override;

private:
    Ref<Player> player_;
    bool wasStunned_ = false;
    float age_ = -1;
    Vec3 applied_{0.0f};
};

}  // namespace zel
