// CharAnimated: sits next to the animated body's Animator and receives the landing clip's
// take-off event.
#pragma once

#include "engine/scene/Component.h"

namespace zel {

class CharAnimated : public Component {
public:
    static void Describe(TypeBuilder<CharAnimated>& r);
    // Starts the current character's jump routine.
    void TriggerPlayerJump();
};

}  // namespace zel
