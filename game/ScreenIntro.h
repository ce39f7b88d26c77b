// ScreenIntro: how an end screen comes in. Its dim fades in, its pieces pop in one after the
// other (a button only once the camera's move has begun to settle, so it does not hide the
// character), and a confetti burst can fly up over the finish.
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace zel {

class Image;
class ParticleSystem;
class RectTransform;

class ScreenIntro : public Component {
public:
    static void Describe(TypeBuilder<ScreenIntro>& r);
    Ref<Image> dim;
    float fadeTime = 0.5f;
    std::vector<Ref<RectTransform>> pieces;  // popped in, in this order
    std::vector<float> delays;               // seconds after the screen shows, per piece
    float popTime = 0.35f;
    Ref<ParticleSystem> confetti;  // optional: burst over the finish as the screen shows
    float confettiHeight = 6.0f;   // above the finish
    int confettiCount = 160;

    // The scale of a piece `t` seconds after its delay: 0 before, overshooting a little, then 1.
    static float PopScale(float t, float popTime);

    void OnCreate() override;
    void OnEnable() override;
    void Update() override;

private:
    float age_ = 0;
    float dimAlpha_ = 0;
    bool created_ = false;
};

}  // namespace zel
