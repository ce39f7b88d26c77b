// GoldReward: the payout on the win screen. Coins burst from the middle and fly one after
// another to the gold counter, which counts up as each one lands with a clink.
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace zel {

class Label;
class RectTransform;

class GoldReward : public Component {
public:
    static void Describe(TypeBuilder<GoldReward>& r);
    // The flying coins, switched off while they wait or have landed.
    std::vector<Ref<RectTransform>> coins;
    // Shows "+" and the payout.
    Ref<Label> rewardText;
    // Where the coins start and land: an anchor in the screen (0..1) and an offset from it in
    // interface units, so both ends sit right on any screen shape.
    Vec2 startAnchor{0.5f, 0.5f};
    Vec2 startPosition{0.0f, 0.0f};
    Vec2 targetAnchor{1.0f, 1.0f};
    Vec2 targetPosition{0.0f, 0.0f};
    float burstRadius = 120.0f;
    float startDelay = 0.5f;
    float coinInterval = 0.08f;
    float flightTime = 0.6f;

    // Counts the labels from `_from` to `_to` as the coins land.
    void Play(int _from, int _to);
    bool isPlaying() const { return playing_; }

    void Update() override;
    void OnDisable() override;

private:
    void Place(RectTransform& coin, size_t i, float progress) const;
    void Finish();

    bool playing_ = false;
    float time_ = 0;
    int from_ = 0, to_ = 0;
    size_t landed_ = 0;
};

}  // namespace zel
