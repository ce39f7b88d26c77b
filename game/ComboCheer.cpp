// Combo milestone words and the label's flash.
#include "game/ComboCheer.h"

#include <algorithm>
#include <cmath>

#include "engine/run/World.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/Label.h"
#include "game/Level.h"
#include "player/Player.h"

namespace zel {

std::string ComboCheer::WordFor(int combo) const {
    if (every <= 0 || combo <= 0 || combo % every != 0 || words.empty()) return "";
    const size_t k = static_cast<size_t>(combo / every - 1);
    return words[std::min(k, words.size() - 1)];
}

void ComboCheer::Start() {
    if (Label* w = word.get()) {
        wordColor_ = w->color;
        w->SetText("");
    }
    if (Label* c = comboLabel.get()) comboColor_ = c->color;
}

void ComboCheer::Update() {
    Player* p = Level::CurrentPlayer();
    if (p != player_.get()) {
        player_ = p;
        lastCombo_ = p ? p->jumpComboCount : 0;
        wordAge_ = -1;
        if (Label* w = word.get()) w->SetText("");
    }
    const float dt = world().time.deltaTime;
    if (p && p->jumpComboCount != lastCombo_) {
        const bool up = p->jumpComboCount > lastCombo_;
        lastCombo_ = p->jumpComboCount;
        std::string text = up ? WordFor(lastCombo_) : "";
        if (!text.empty()) {
            if (Label* w = word.get()) w->SetText(text);
            wordAge_ = 0;
            flashAge_ = 0;
        }
    }
    if (Label* w = word.get(); w && wordAge_ >= 0) {
        wordAge_ += dt;
        // Pops in past full size and settles, holds, then fades away.
        const float t = std::min(1.0f, wordAge_ / popTime);
        const float s = 1.0f + 0.35f * std::sin(t * math::kPi) * (1.0f - 0.5f * t);
        w->SetScale(Vec3{t < 1 ? std::max(0.2f, t) * s : 1.0f});
        Color c = wordColor_;
        const float fadeAt = popTime + holdTime;
        if (wordAge_ > fadeAt) c.a *= std::max(0.0f, 1.0f - (wordAge_ - fadeAt) / fadeTime);
        w->color = c;
        if (wordAge_ > fadeAt + fadeTime) {
            w->SetText("");
            wordAge_ = -1;
        }
    }
    if (Label* c = comboLabel.get(); c && flashAge_ >= 0) {
        flashAge_ += dt;
        const float k = std::max(0.0f, 1.0f - flashAge_ / flashTime);
        c->color = comboColor_ * (1.0f - k) + flashColor * k;
        if (k <= 0) {
            c->color = comboColor_;
            flashAge_ = -1;
        }
    }
}

ZEL_COMPONENT(ComboCheer) {
    r.Field("word", &ComboCheer::word);
    r.Field("comboLabel", &ComboCheer::comboLabel);
    r.Field("words", &ComboCheer::words);
    r.Field("every", &ComboCheer::every);
    r.Field("popTime", &ComboCheer::popTime);
    r.Field("holdTime", &ComboCheer::holdTime);
    r.Field("fadeTime", &ComboCheer::fadeTime);
    r.Field("flashTime", &ComboCheer::flashTime);
    r.Field("flashColor", &ComboCheer::flashColor);
}

}  // namespace zel
