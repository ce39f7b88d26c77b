// Orbit input and placement.
#include "water/CameraController.h"

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeRegistry.h"

namespace zel {

void CameraController::Start() {
    Apply();
}

// Running after the updates lets the camera follow a target moved in Update within the same frame.
void CameraController::LateUpdate() {
    Input& input = Input::Current();
    Vec2 turn(0.0f);
    float zoom = -input.mouseScrollDelta().y * zoomSpeed;
    if (input.touchCount() >= 2) {
        const Touch& a = input.GetTouch(0);
        const Touch& b = input.GetTouch(1);
        // The mean of both movements turns the camera, so fingers moving equally in opposite
        // directions cancel out and a pure pinch does not turn it.
        turn = (a.deltaPosition + b.deltaPosition) * 0.5f;
        const float spread = glm::distance(a.position, b.position);
        // A negative lastSpread_ means no earlier spread to compare with, so the first frame of a
        // pinch does not zoom. After that, spreading the fingers 50 pixels at the default speed
        // brings the camera 1 unit nearer.
        if (lastSpread_ >= 0) zoom -= (spread - lastSpread_) * pinchSpeed;
        lastSpread_ = spread;
    } else {
        lastSpread_ = -1;
        // The press itself does not turn: a finger lands wherever it lands.
        if (input.GetMouseButton(1) && !input.GetMouseButtonDown(1)) turn = input.mouseDelta();
    }
    yaw = math::Repeat360(yaw + turn.x * orbitSpeed);
    // Dragging up lifts the camera over the water.
    pitch = std::clamp(pitch - turn.y * orbitSpeed, minPitch, maxPitch);
    distance = std::clamp(distance + zoom, minDistance, maxDistance);
    Apply();
}

void CameraController::Apply() {
    const Vec3 centre = (target ? target->position() : Vec3(0.0f)) + targetOffset;
    const Quat r = math::Euler(pitch, yaw, 0);
    // Stepping back from the centre along the view direction keeps it in the middle of the
    // picture. With the default angles and distance the camera sits about 7.7 above the centre and
    // 9.2 behind it.
    transform().SetPositionAndRotation(centre - r * math::kForward * distance, r);
}

ZEL_COMPONENT(CameraController) {
    r.Field("target", &CameraController::target);
    r.Field("targetOffset", &CameraController::targetOffset);
    r.Field("distance", &CameraController::distance);
    r.Field("minDistance", &CameraController::minDistance);
    r.Field("maxDistance", &CameraController::maxDistance);
    r.Field("yaw", &CameraController::yaw);
    r.Field("pitch", &CameraController::pitch);
    r.Field("minPitch", &CameraController::minPitch);
    r.Field("maxPitch", &CameraController::maxPitch);
    r.Field("orbitSpeed", &CameraController::orbitSpeed);
    r.Field("zoomSpeed", &CameraController::zoomSpeed);
    r.Field("pinchSpeed", &CameraController::pinchSpeed);
}

}  // namespace zel
