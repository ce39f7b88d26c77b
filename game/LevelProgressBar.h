// LevelProgressBar: how far down the tower the character has come, as a bar that fills from
// this level's number to the next one's. The furthest point reached counts, so a bounce back up
// does not empty it.
#pragma once

#include "engine/scene/Component.h"

namespace zel {

class Label;
class RectTransform;
class Tower;

class LevelProgressBar : public Component {
public:
    static void Describe(TypeBuilder<LevelProgressBar>& r);
    Ref<RectTransform> fill;    // stretched from the left edge by its right anchor
    Ref<RectTransform> marker;  // rides on the end of the fill (optional)
    Ref<Label> thisLevel, nextLevel;

    // 0 at the first trampoline, 1 at the finish, clamped; a degenerate tower reads 0.
    static float Progress(float top, float bottom, float y);
    float progress() const { return progress_; }

    void Update() override;

private:
    Ref<Tower> tower_;
    float progress_ = 0;
    int shownLevel_ = -1;
};

}  // namespace zel
