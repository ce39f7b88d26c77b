// The win screen's payout: coins flying to the counter while it counts up.
#include "game/GoldReward.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/run/World.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "game/M_Audio.h"
#include "game/M_Gold.h"

namespace zel {

void GoldReward::Play(int _from, int _to) {
    from_ = _from;
    to_ = std::max(_to, _from);
    time_ = 0;
    landed_ = 0;
    playing_ = true;
    if (Label* text = rewardText.get()) {
        text->SetText("+" + std::to_string(to_ - from_));
        text->gameObject().SetActive(true);
    }
    if (M_Gold* gold = M_Gold::I()) gold->ShowGold(from_);
    for (const Ref<RectTransform>& c : coins)
        if (c) c->gameObject().SetActive(false);
}

void GoldReward::Place(RectTransform& coin, size_t i, float progress) const {
    // Each coin starts on its own spot of a ring around the start, then eases in to the
    // counter along a bow, shrinking a little as it goes.
    const float angle = 2.3999632f * static_cast<float>(i);  // the golden angle spreads them
    const Vec2 burst = Vec2(std::cos(angle), std::sin(angle)) * burstRadius;
    const float e = progress * progress * (3.0f - 2.0f * progress);
    const Vec2 anchor = startAnchor + (targetAnchor - startAnchor) * e;
    Vec2 pos = (startPosition + burst) * (1.0f - e) + targetPosition * e;
    pos.x -= std::sin(progress * math::kPi) * 160.0f;
    coin.anchorMin = coin.anchorMax = anchor;
    coin.SetAnchoredPosition(pos);
    coin.SetScale(Vec2(1.0f - 0.3f * e));
}

void GoldReward::Update() {
    if (!playing_) return;
    time_ += world().time.deltaTime;
    const size_t n = coins.size();
    for (size_t i = 0; i < n; ++i) {
        RectTransform* coin = coins[i].get();
        const float p = (time_ - startDelay - coinInterval * static_cast<float>(i)) / flightTime;
        const bool flying = p >= 0.0f && p < 1.0f;
        if (coin) {
            if (coin->gameObject().activeSelf() != flying) coin->gameObject().SetActive(flying);
            if (flying) Place(*coin, i, p);
        }
        if (p >= 1.0f && landed_ == i) {
            ++landed_;
            const long long part =
                static_cast<long long>(to_ - from_) * static_cast<long long>(landed_);
            if (M_Gold* gold = M_Gold::I())
                gold->ShowGold(from_ + static_cast<int>(part / static_cast<long long>(n)));
            if (M_Audio* audio = M_Audio::Find()) audio->PlayCoin(static_cast<int>(i));
        }
    }
    if (landed_ >= n) Finish();
}

void GoldReward::Finish() {
    if (!playing_) return;
    playing_ = false;
    for (const Ref<RectTransform>& c : coins)
        if (c) c->gameObject().SetActive(false);
    if (M_Gold* gold = M_Gold::I()) gold->ShowGold(to_);
}

void GoldReward::OnDisable() {
    // Leaving the win screen early shows the whole total at once.
    Finish();
}

ZEL_COMPONENT(GoldReward) {
    r.Field("coins", &GoldReward::coins);
    r.Field("rewardText", &GoldReward::rewardText);
    r.Field("startAnchor", &GoldReward::startAnchor);
    r.Field("startPosition", &GoldReward::startPosition);
    r.Field("targetAnchor", &GoldReward::targetAnchor);
    r.Field("targetPosition", &GoldReward::targetPosition);
    r.Field("burstRadius", &GoldReward::burstRadius);
    r.Field("startDelay", &GoldReward::startDelay);
    r.Field("coinInterval", &GoldReward::coinInterval);
    r.Field("flightTime", &GoldReward::flightTime);
}

}  // namespace zel
