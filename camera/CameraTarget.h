// CameraTarget, on the look-target object: glides every frame to a point on the vertical line
// x = 0, z = 0 a little above the player; higher while the player rises, lower while it falls.
#pragma once

#include "engine/scene/Component.h"

namespace zel {

class Player;

class CameraTarget : public Component {
public:
    static void Describe(TypeBuilder<CameraTarget>& r);
    Ref<Player> player;

    void Update() override;
    void Move();
};

}  // namespace zel
