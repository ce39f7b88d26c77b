// FloatingBall: a ball resting on the water of the demo pool, bobbing and rocking gently so it
// keeps stirring small ripples. The bob is added on top of wherever the ball is, so a drag that
// moves it meanwhile is not fought.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace zel {

class FloatingBall : public Component {
public:
    // Scene data.
    float bobHeight = 0.05f;  // half the rise and fall, world units
    float bobPeriod = 2.4f;   // seconds per rise and fall
    float rockAngle = 6.0f;   // degrees the ball rocks to either side

    void Start() override;
    void LateUpdate() override;

private:
    float lastBob_ = 0;
    Quat rest_{1, 0, 0, 0};
};

}  // namespace zel
