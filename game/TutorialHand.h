// TutorialHand: the hand that shows how to play, sliding sideways as a finger drags. It shows on
// the first level only, until the player has turned the tower once in play; from then on it
// never shows again (stored under "TutorialDone", wiped with the rest by a reset).
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace zel {

class Image;
class Label;

class TutorialHand : public Component {
public:
    static void Describe(TypeBuilder<TutorialHand>& r);
    static constexpr const char* kKey = "TutorialDone";

    Ref<Image> hand;
    std::vector<Ref<Label>> hints;  // shown and hidden with the hand
    float travel = 220.0f;          // canvas units from one end of the drag to the other
    float period = 1.6f;            // seconds for one drag and the way back

    // Whether the hand shows on level `levelNumber` (from 0) with the stored key as given.
    static bool ShowsOn(int levelNumber, bool done);
    // The hand's sideways offset and opacity `t` seconds into the loop: it slides from one side
    // to the other with the drag, then fades out and comes back to the start.
    void Pose(float t, float& offset, float& alpha) const;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void OnDrag(int finger, Vec2 position, Vec2 delta);
    void Show(bool on);

    int listener_ = -1;
    float age_ = 0;
    Vec2 home_{0.0f};
    bool homeKnown_ = false;
    Color handColor_;
};

}  // namespace zel
