// The combo label's pop and shrink. Both tweens add their change to the label's current scale,
// so changes that come quickly after each other add up.
#include "game/LevelInfoUI.h"

#include <string>

#include "engine/run/World.h"
#include "engine/scene/SetupCheck.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Label.h"

namespace zel {

void LevelInfoUI::StartComboText() {}

void LevelInfoUI::UpdateComboText(int _comboCount) {
    Label* label = comboText.get();
    // A restart empties the label but keeps the count: the new level's first count shows even
    // when it equals the last one of the level before.
    const bool emptied = label && label->text.empty() && _comboCount != 0;
    if (_comboCount == currentComboCount && !emptied) return;
    if (_comboCount == 1 && currentComboCount == 0) {
        zeroScaleTween.Stop();
        if (label) label->SetScale(Vec3{1.0f});
    }
    currentComboCount = _comboCount;
    if (!Require(*this, comboText, "comboText")) return;
    Tweens& tweens = world().Module<Tweens>();
    if (_comboCount != 0) {
        label->SetText("x" + std::to_string(_comboCount));
        tweens.ScaleBy(label->transform(), Vec3{0.5f}, tweenDuration).SetEase(yoyoEase);
    } else {
        zeroScaleTween =
            tweens.ScaleBy(label->transform(), Vec3{-1.0f}, tweenDuration).SetEase(Ease::OutQuad);
    }
}

void LevelInfoUI::EndComboText() {
    if (Label* label = comboText.get()) label->SetEnabled(false);
}

ZEL_COMPONENT(LevelInfoUI) {
    r.Field("comboText", &LevelInfoUI::comboText);
    r.Field("yoyoEase", &LevelInfoUI::yoyoEase);
    r.Field("tweenDuration", &LevelInfoUI::tweenDuration);
}

}  // namespace zel
