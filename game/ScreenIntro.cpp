// End screens coming in: dim fade, pieces popping in turn, confetti.
#include "game/ScreenIntro.h"

#include <algorithm>
#include <cmath>

#include "engine/render/ParticleSystem.h"
#include "engine/run/World.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/Level.h"
#include "tower/Tower.h"

namespace zel {

// Starts at 0, peaks at about 1.1 and settles at 1. Halfway through, u is -0.5 and the result is
// about 1.09.
float ScreenIntro::PopScale(float t, float popTime) {
    if (t <= 0) return 0.0f;
    // A popTime of 0 or less shows the piece at full size at once and avoids the division below.
    if (popTime <= 0 || t >= popTime) return 1.0f;
    // Out-back: past 1 near the end, then back to 1.
    const float u = t / popTime - 1.0f, k = 1.70158f;
    return 1.0f + (k + 1.0f) * u * u * u + k * u * u;
}

void ScreenIntro::OnCreate() {
    // The alpha set in the scene is the fade's target.
    if (Image* d = dim.get()) dimAlpha_ = d->color.a;
    created_ = true;
}

void ScreenIntro::OnEnable() {
    // The alpha must be saved before it is zeroed below, or the fade would end at 0.
    if (!created_) OnCreate();
    age_ = 0;
    if (Image* d = dim.get()) d->color.a = 0;
    // Hidden here already, so no piece shows at full size before the first Update.
    for (const Ref<RectTransform>& p : pieces)
        if (RectTransform* rt = p.get()) rt->SetScale(Vec2{0.0f});
    if (ParticleSystem* ps = confetti.get()) {
        Tower* tower = Level::CurrentTower();
        // Without a tower or a finish there is no place for the burst, so it is left out.
        if (GameObject* finish = tower ? tower->finishGO.get() : nullptr) {
            ps->transform().SetPosition(finish->transform().position() +
                                        Vec3(0, confettiHeight, 0));
            ps->Emit(confettiCount);
        }
    }
}

void ScreenIntro::Update() {
    // Real time: the screens come in the same whatever the game's time scale.
    age_ += world().time.unscaledDeltaTime;
    if (Image* d = dim.get())
        d->color.a = dimAlpha_ * (fadeTime > 0 ? std::min(1.0f, age_ / fadeTime) : 1.0f);
    for (size_t i = 0; i < pieces.size(); ++i) {
        RectTransform* rt = pieces[i].get();
        if (!rt) continue;
        // Pieces beyond the end of delays start at once. With a delay of 0.4 and a popTime of
        // 0.35, a piece stays at 0 until 0.4 seconds and is full size from 0.75.
        const float delay = i < delays.size() ? delays[i] : 0.0f;
        rt->SetScale(Vec2{PopScale(age_ - delay, popTime)});
    }
}

ZEL_COMPONENT(ScreenIntro) {
    r.Field("dim", &ScreenIntro::dim);
    r.Field("fadeTime", &ScreenIntro::fadeTime);
    r.Field("pieces", &ScreenIntro::pieces);
    r.Field("delays", &ScreenIntro::delays);
    r.Field("popTime", &ScreenIntro::popTime);
    r.Field("confetti", &ScreenIntro::confetti);
    r.Field("confettiHeight", &ScreenIntro::confettiHeight);
    r.Field("confettiCount", &ScreenIntro::confettiCount);
}

}  // namespace zel
