// The demo ball's bob, rock and return to the surface.
#include "water/FloatingBall.h"

#include <algorithm>
#include <cmath>

#include "engine/run/World.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TypeRegistry.h"
#include "water/DragController.h"

namespace zel {

void FloatingBall::Start() {
    rest_ = transform().rotation();
    floatHeight_ = transform().position().y;
    std::vector<DragController*> drags;
    world().scene().FindObjectsOfType(drags);
    // If several controllers drag this ball the last one found is kept; with none, Held stays
    // false.
    for (DragController* d : drags)
        if (d->dragTarget == &gameObject()) drag_ = d;
}

bool FloatingBall::Held() const {
    const DragController* d = drag_.get();
    return d && d->m_IsBeginDrag;
}

void FloatingBall::LateUpdate() {
    const float t = world().time.time;
    // A period of zero or less stops the bob and leaves a fixed tilt. The two rocking axes run at
    // 0.5 and 0.7 of the bob's rate, so the tilt repeats every ten bobs, 24 seconds by default.
    const float phase = bobPeriod > 0 ? t * 2.0f * math::kPi / bobPeriod : 0.0f;
    // Rocking a little behind the bob, as a floating body lags its wave.
    transform().SetRotation(rest_ * math::Euler(rockAngle * std::sin(phase * 0.5f + 1.0f), 0,
                                                rockAngle * std::cos(phase * 0.7f)));
    // While held, the ball still rocks, but its position is left to the drag.
    if (Held()) return;  // the pointer has it
    Vec3 p = transform().position();
    Vec3 goal(p.x, floatHeight_ + bobHeight * std::sin(phase), p.z);
    // The pool is centred on the world origin, and the y half size bounds z.
    if (poolHalfSize.x > 0) goal.x = std::clamp(p.x, -poolHalfSize.x, poolHalfSize.x);
    if (poolHalfSize.y > 0) goal.z = std::clamp(p.z, -poolHalfSize.y, poolHalfSize.y);
    // This is the share of the remaining gap closed this frame, about 0.04 at 60 frames per
    // second. The cap keeps a long frame from overshooting: 0.5 seconds would give 1.25.
    const float k = std::min(1.0f, returnSpeed * world().time.deltaTime);
    transform().SetPosition(p + (goal - p) * k);
}

ZEL_COMPONENT(FloatingBall) {
    r.Field("bobHeight", &FloatingBall::bobHeight);
    r.Field("bobPeriod", &FloatingBall::bobPeriod);
    r.Field("rockAngle", &FloatingBall::rockAngle);
    r.Field("returnSpeed", &FloatingBall::returnSpeed);
    r.Field("poolHalfSize", &FloatingBall::poolHalfSize);
}

}  // namespace zel
