// ResetButton: wipes every stored preference and starts the game again from its first scene,
// once the player has confirmed it.
#pragma once

#include "engine/scene/Component.h"

namespace zel {

class ResetButton : public Component {
public:
    static void Describe(TypeBuilder<ResetButton>& r);
    // Asks "reset all?" first; none: the reset acts at once.
    Ref<GameObject> confirmPanel;

    void AskToReset();
    void CancelReset();
    void ResetScene();
};

}  // namespace zel
