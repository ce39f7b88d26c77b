// The rig's start pose and its two end-of-level moves.
#include "camera/CameraParent.h"

#include "camera/CameraTarget.h"
#include "engine/render/Camera.h"
#include "engine/run/World.h"
#include "engine/scene/SetupCheck.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/tween/Tweens.h"
#include "player/PlayerLevel.h"
#include "tower/Tower.h"

namespace zel {
namespace {

// Null when there is no current tower or it has no finish object; WinSequence then plays no move.
GameObject* FinishObject() {
    Tower* tower = PlayerLevel::Get().CurrentTower();
    return tower ? tower->finishGO.get() : nullptr;
}

}  // namespace

// Keeps the world pose, which Initialize later writes back as it is. Both check myCamera, so
// without a camera neither touches a pose.
void CameraParent::OnCreate() {
    if (Camera* cam = myCamera.get()) {
        initialCamPos = cam->transform().position();
        initialCamRot = cam->transform().rotation();
    }
}

void CameraParent::Initialize() {
    // Stopped, not completed: a restart during a move must not jump to the move's end first.
    winPos.Stop();
    winRot.Stop();
    losePos.Stop();
    loseRot.Stop();
    if (Camera* cam = myCamera.get())
        cam->transform().SetPositionAndRotation(initialCamPos, initialCamRot);
    // Look target and fog restart at fixed world heights on the axis, whatever height the last run
    // ended at.
    if (CameraTarget* target = cameraTarget.get())
        target->transform().SetPosition(math::kUp * 2.5f);
    if (GameObject* fog = fogTransform.get()) fog->transform().SetPosition(math::kUp * -1.5f);
}

void CameraParent::WinSequence() {
    if (!Require(*this, myCamera, "myCamera")) return;
    Camera* cam = myCamera.get();
    GameObject* finish = FinishObject();
    if (!finish) return;
    auto& tweens = world().Module<Tweens>();
    Transform& t = cam->transform();
    // The end point is worked out once, when the move starts. A finish at (0, -40, 0) with an
    // offset of (0, 5, -8) sends the camera to (0, -35, -8).
    winPos = tweens.MoveTo(t, finish->transform().position() + winPosOffset, winDuration);
    winPos.SetEase(Ease::OutQuad);
    winRot = tweens.RotateTo(t, winRotOffset, winDuration, RotateMode::Shortest);
    // Position slows toward its end while rotation runs evenly; sharing one duration, they finish
    // together.
    winRot.SetEase(Ease::Linear);
}

// Needs no tower, unlike the win move: the end pose is a fixed world pose, the same wherever the
// player was lost.
void CameraParent::LoseSequence() {
    if (!Require(*this, myCamera, "myCamera")) return;
    Camera* cam = myCamera.get();
    auto& tweens = world().Module<Tweens>();
    Transform& t = cam->transform();
    losePos = tweens.MoveTo(t, losePosOffset, loseDuration);
    losePos.SetEase(Ease::OutQuad);
    loseRot = tweens.RotateTo(t, loseRotOffset, loseDuration, RotateMode::Shortest);
    loseRot.SetEase(Ease::Linear);
}

// The two durations are not registered here, so the names below reach the offsets but not the
// timing.
ZEL_COMPONENT(CameraParent) {
    r.Field("myCamera", &CameraParent::myCamera);
    r.Field("cameraTarget", &CameraParent::cameraTarget);
    r.Field("fogTransform", &CameraParent::fogTransform);
    r.Field("winPosOffset", &CameraParent::winPosOffset);
    r.Field("winRotOffset", &CameraParent::winRotOffset);
    r.Field("losePosOffset", &CameraParent::losePosOffset);
    r.Field("loseRotOffset", &CameraParent::loseRotOffset);
    r.Method("Initialize", &CameraParent::Initialize);
    r.Method("WinSequence", &CameraParent::WinSequence);
    r.Method("LoseSequence", &CameraParent::LoseSequence);
}

}  // namespace zel
