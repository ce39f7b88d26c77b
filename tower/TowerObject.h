// TowerObject: marks a part of the tower that can stun the player, with the body whose side
// decides the push and the trampoline it belongs to (none for an obstacle).
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace zel {

class Trampoline;

class TowerObject : public Component {
public:
    static void Describe(TypeBuilder<TowerObject>& r);
    Ref<GameObject> body;
    Ref<Trampoline> trampoline;
};

}  // namespace zel
