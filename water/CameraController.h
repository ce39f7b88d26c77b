// CameraController: the orbit camera for looking at the water. The right mouse button or two
// fingers turn it round its target, the wheel or a pinch moves it nearer or farther.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace zel {

class CameraController : public Component {
public:
    static void Describe(TypeBuilder<CameraController>& r);
    // Scene data.
    Ref<Transform> target;  // orbit centre; the world origin without one
    Vec3 targetOffset{0.0f};
    float distance = 12;
    float minDistance = 4;
    float maxDistance = 30;
    float yaw = 0;     // degrees, +z towards +x
    float pitch = 40;  // degrees down from the horizon
    float minPitch = 5;
    float maxPitch = 85;
    float orbitSpeed = 0.25f;  // degrees per pixel of pointer movement
    float zoomSpeed = 1;       // units per wheel step
    float pinchSpeed = 0.02f;  // units per pixel of finger spread

    void Start() override;
    void LateUpdate() override;

    // Puts the camera on its orbit now (after changing the fields from code).
    void Apply();

private:
    float lastSpread_ = -1;
};

}  // namespace zel
