// CameraFollow, on the rig's camera: every frame, while the player lives, glides the camera to a
// point behind and above the player in the plane x = 0 and turns it toward the look target.
// How far back it sits grows with the combo.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace zel {

class CameraTarget;
class Player;

class CameraFollow : public Component {
public:
    static void Describe(TypeBuilder<CameraFollow>& r);
    Ref<Player> player;
    Ref<CameraTarget> lookTarget;
    float heightOffset = 0;  // the camera's local height before its first frame
    Ref<GameObject> fogTransform;
    float targetY = 8.5f;
    // Eased toward the desired depth rather than set, so a combo change or a stun pulls the
    // camera back smoothly. Neither this nor targetY is reset on restart.
    float targetZ = -7.5f;

    void Start() override;
    void LateUpdate() override;

    void SetPlayerAsTarget();
    void Move(float _timeMultiplier);
    void LookAtPlayer();
};

}  // namespace zel
