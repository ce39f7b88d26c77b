// ResetButton: wipes every stored preference and starts the game again from its first scene.
#pragma once

#include "engine/scene/Component.h"

namespace zel {

class ResetButton : public Component {
public:
    static void Describe(TypeBuilder<ResetButton>& r);
    void ResetScene();
};

}  // namespace zel
