// FloatingBall: a ball resting on the water of the demo pool, bobbing and rocking gently so it
// keeps stirring small ripples. Dragged under, out or away, it floats back to the waterline and
// into the pool once let go.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace zel {

class DragController;

class FloatingBall : public Component {
public:
    static void Describe(TypeBuilder<FloatingBall>& r);
    // Scene data.
    float bobHeight = 0.05f;   // half the rise and fall, world units
    float bobPeriod = 2.4f;    // seconds per rise and fall
    float rockAngle = 6.0f;    // degrees the ball rocks to either side
    float returnSpeed = 2.5f;  // how fast it settles back (share of the way per second)
    Vec2 poolHalfSize{0.0f};   // its centre stays within ±this in x and z; 0: anywhere

    void Start() override;
    void LateUpdate() override;

private:
    bool Held() const;
    float floatHeight_ = 0;  // the centre's height at rest: where the scene put it
    Quat rest_{1, 0, 0, 0};
    Ref<DragController> drag_;
};

}  // namespace zel
