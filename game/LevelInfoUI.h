// LevelInfoUI: the combo label. Each new count pops it, a count of 0 shrinks it away, and the
// next count of 1 brings it back at full size.
#pragma once

#include "engine/tween/AnimationCurve.h"
#include "engine/tween/TweenHandle.h"
#include "player/ComboDisplay.h"

namespace zel {

class Label;

class LevelInfoUI : public ComboDisplay {
public:
    static void Describe(TypeBuilder<LevelInfoUI>& r);
    Ref<Label> comboText;
    // Maps the pop's elapsed fraction to the fraction of its +0.5 scale applied; starts and
    // ends at 0 so the label settles back.
    AnimationCurve yoyoEase;
    int currentComboCount = -1;
    float tweenDuration = 0.4f;
    TweenHandle zeroScaleTween;

    void StartComboText() override;
    void UpdateComboText(int _comboCount) override;
    void EndComboText() override;
};

}  // namespace zel
