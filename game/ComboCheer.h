// ComboCheer: a word of praise when the combo reaches a milestone (every `every` landings: 5,
// 10, 15, ...), popping in above the combo label while the label flashes white.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace zel {

class Label;
class Player;

class ComboCheer : public Component {
public:
    static void Describe(TypeBuilder<ComboCheer>& r);
    Ref<Label> word;        // where the word shows
    Ref<Label> comboLabel;  // flashes at a milestone
    std::vector<std::string> words{"Great!", "Amazing!", "Incredible!", "Unstoppable!"};
    int every = 5;
    float popTime = 0.3f, holdTime = 0.9f, fadeTime = 0.35f, flashTime = 0.3f;
    Color flashColor = Color::White();

    // The word for reaching `combo`, or "" when it is no milestone; past the last word, the
    // last one again.
    std::string WordFor(int combo) const;

    void Start() override;
    void Update() override;

private:
    Ref<Player> player_;
    int lastCombo_ = 0;
    float wordAge_ = -1, flashAge_ = -1;  // seconds since shown; -1: not showing
    Color wordColor_, comboColor_;
};

}  // namespace zel
