// ComboDisplay: what shows the player's combo count to the player: the game's combo label.
#pragma once

#include "engine/scene/Component.h"

namespace zel {

class ComboDisplay : public Component {
public:
    virtual void StartComboText() = 0;
    virtual void UpdateComboText(int _comboCount) = 0;
    virtual void EndComboText() = 0;
};

}  // namespace zel
