// CameraParent: the camera rig's root. Remembers the camera's starting pose, puts the rig back
// into it when a level restarts, and plays the win and lose camera moves.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/TweenHandle.h"

namespace zel {

class Camera;
class CameraTarget;

class CameraParent : public Component {
public:
    static void Describe(TypeBuilder<CameraParent>& r);
    Ref<Camera> myCamera;  // its object is the one the moves tween
    Ref<CameraTarget> cameraTarget;
    Ref<GameObject> fogTransform;
    Vec3 winPosOffset{0.0f};  // end of the win move, relative to the finish object
    Vec3 winRotOffset{0.0f};  // Euler degrees, world
    float winDuration = 2;
    Vec3 losePosOffset{0.0f};  // end of the lose move, world (not added to anything)
    Vec3 loseRotOffset{0.0f};  // Euler degrees, world
    float loseDuration = 2;
    Vec3 initialCamPos{0.0f};
    Quat initialCamRot{1, 0, 0, 0};
    TweenHandle winPos;
    TweenHandle winRot;
    TweenHandle losePos;
    TweenHandle loseRot;

    void OnCreate() override;

    // Stops both moves where they stand and puts camera, look target and fog back.
    void Initialize();
    void WinSequence();
    void LoseSequence();
};

}  // namespace zel
