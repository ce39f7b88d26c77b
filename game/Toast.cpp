// A notice that shows for a moment and fades.
#include "game/Toast.h"

#include "engine/run/World.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"

namespace zel {

// Shows a message at full view, holds it for showTime and fades it out over fadeTime. shownFor_
// drives it all: Show sets it to 0, Update advances it, and below 0 means hidden. The full alphas
// are read only while hidden, because during a fade the colours are already scaled down.
void Toast::Show(const std::string& _text) {
    if (!isShowing()) {
        // The scene data's colours are the full view.
        if (Label* l = text.get()) textAlpha_ = l->color.a;
        if (Image* i = background.get()) backgroundAlpha_ = i->color.a;
    }
    if (Label* l = text.get()) l->SetText(_text);
    shownFor_ = 0.0f;
    SetAlpha(1.0f);
    if (GameObject* o = text ? &text->gameObject() : nullptr) o->SetActive(true);
    if (GameObject* o = background ? &background->gameObject() : nullptr) o->SetActive(true);
}

void Toast::SetAlpha(float a) {
    if (Label* l = text.get()) l->color.a = textAlpha_ * a;
    if (Image* i = background.get()) i->color.a = backgroundAlpha_ * a;
}

void Toast::Update() {
    if (!isShowing()) return;
    // Real time: the notice goes away in a paused game too.
    shownFor_ += world().time.unscaledDeltaTime;
    // Negative during the hold. With the defaults, 2.8 s gives 0.2, so alpha is 0.5; a fadeTime of
    // 0 skips the division and hides at once.
    const float fade = shownFor_ - showTime;
    if (fade < fadeTime) {
        SetAlpha(fade <= 0.0f ? 1.0f : 1.0f - fade / fadeTime);
        return;
    }
    shownFor_ = -1.0f;
    // Puts the full alphas back for the next Show to read.
    SetAlpha(1.0f);
    if (GameObject* o = text ? &text->gameObject() : nullptr) o->SetActive(false);
    if (GameObject* o = background ? &background->gameObject() : nullptr) o->SetActive(false);
}

ZEL_COMPONENT(Toast) {
    r.Field("text", &Toast::text);
    r.Field("background", &Toast::background);
    r.Field("showTime", &Toast::showTime);
    r.Field("fadeTime", &Toast::fadeTime);
}

}  // namespace zel
