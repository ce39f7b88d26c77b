// Obstacle: the root of an obstacle template; its body is pushed out to the tower's surface
// when the tower builds it.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace zel {

class Obstacle : public Component {
public:
    static void Describe(TypeBuilder<Obstacle>& r);
    Ref<GameObject> body;
};

}  // namespace zel
