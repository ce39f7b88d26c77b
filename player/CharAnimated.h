// CharAnimated: sits next to the animated body's Animator and receives the landing clip's
// take-off event.
#pragma once

#include "engine/scene/Component.h"

namespace zel {

class CharAnimated : public Component {
public:
    // Starts the current character's jump routine.
    void TriggerPlayerJump();
};

}  // namespace zel
