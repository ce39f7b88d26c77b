// The tutorial hand: a sideways drag shown until the player has made one.
#include "game/TutorialHand.h"

#include <algorithm>
#include <cmath>

#include "engine/input/Input.h"
#include "engine/platform/Prefs.h"
#include "engine/run/World.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "game/Level.h"
#include "game/M_Level.h"
#include "player/Player.h"

namespace zel {

// Loops a sideways drag on the first level until a drag in play is stored under kKey. Update asks
// ShowsOn, switches hand and hints together and places the hand from Pose, while OnDrag, listening
// from OnEnable to OnDisable, writes the key that ends it.
bool TutorialHand::ShowsOn(int levelNumber, bool done) {
    return levelNumber == 0 && !done;
}

void TutorialHand::Pose(float t, float& offset, float& alpha) const {
    // A period of 0 or less holds u at 0, where alpha is 0 and the hand stays unseen.
    const float u = period > 0 ? std::fmod(std::max(0.0f, t), period) / period : 0.0f;
    if (u < 0.65f) {  // the drag: eased in and out across
        const float k = u / 0.65f;
        // Smoothstep, centred on home: travel 220 runs from -110 to 110, passing 0 at k = 0.5.
        offset = travel * (k * k * (3 - 2 * k) - 0.5f);
        alpha = std::min(1.0f, k * 6.0f);
    } else {  // lifted: fades at the far end, back to the start unseen
        const float k = (u - 0.65f) / 0.35f;
        offset = travel * 0.5f;
        // Reaches 0 a third of the way through this phase, so the jump back to the start is
        // hidden.
        alpha = std::max(0.0f, 1.0f - k * 3.0f);
    }
}

void TutorialHand::OnEnable() {
    if (Image* h = hand.get()) {
        // Read once only: by a later enable, Update may have left the hand shifted and faded.
        if (!homeKnown_)
            if (auto* rt = h->gameObject().GetComponent<RectTransform>()) {
                home_ = rt->anchoredPosition();
                handColor_ = h->color;
                homeKnown_ = true;
            }
    }
    age_ = 0;
    listener_ = world().Module<Input>().AddDragMoveListener(*this, &TutorialHand::OnDrag);
}

void TutorialHand::OnDisable() {
    if (listener_ >= 0) world().Module<Input>().RemoveDragMoveListener(listener_);
    listener_ = -1;
}

void TutorialHand::OnDrag(int /*finger*/, Vec2 /*position*/, Vec2 delta) {
    // Only a drag in play turns the tower; one in the menu teaches nothing yet.
    Player* p = Level::CurrentPlayer();
    if (!p || !p->isMove || p->isDead || delta.x == 0) return;
    // Writes the key on the first drag only, not on each move.
    if (Prefs::GetInt(kKey, 0) == 0) Prefs::SetInt(kKey, 1);
}

void TutorialHand::Show(bool on) {
    if (Image* h = hand.get()) h->SetEnabled(on);
    for (const Ref<Label>& l : hints)
        if (Label* label = l.get()) label->SetEnabled(on);
}

void TutorialHand::Update() {
    M_Level* ml = M_Level::I();
    const bool on = ml && ShowsOn(ml->LevelNumber(), Prefs::GetInt(kKey, 0) != 0);
    Show(on);
    if (!on) return;
    age_ += world().time.unscaledDeltaTime;
    float offset = 0, alpha = 1;
    Pose(age_, offset, alpha);
    if (Image* h = hand.get()) {
        if (auto* rt = h->gameObject().GetComponent<RectTransform>())
            rt->SetAnchoredPosition(home_ + Vec2{offset, 0});
        // Starts from the saved colour, or the fade would multiply up frame after frame.
        h->color = handColor_;
        h->color.a *= alpha;
    }
}

ZEL_COMPONENT(TutorialHand) {
    r.Field("hand", &TutorialHand::hand);
    r.Field("hints", &TutorialHand::hints);
    r.Field("travel", &TutorialHand::travel);
    r.Field("period", &TutorialHand::period);
}

}  // namespace zel
