// FixedBearing: keeps its object at one world bearing about its parent's vertical axis however
// the parent turns, at the distance and height it was made with. The finish's end point uses it
// so that a win always ends on the camera's side of the column.
#pragma once

#include "engine/scene/Component.h"

namespace zel {

class FixedBearing : public Component {
public:
    static void Describe(TypeBuilder<FixedBearing>& r);
    // Degrees of world yaw from the parent's axis: 0 is +z, 90 is +x, 180 faces the camera.
    float bearing = 180.0f;

    void OnCreate() override;
    // Before each physics step, so a trigger acting in the step reads the placed position, and
    // after each frame's turn, so what is drawn there is placed too.
    void FixedUpdate() override { Place(); }
    void LateUpdate() override { Place(); }

    void Place();

private:
    float distance_ = 0.0f;
    float height_ = 0.0f;
};

}  // namespace zel
