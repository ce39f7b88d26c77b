// The demo ball's bob and rock.
#include "water/FloatingBall.h"

#include <cmath>

#include "engine/run/World.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeRegistry.h"

namespace zel {

void FloatingBall::Start() {
    rest_ = transform().rotation();
    lastBob_ = 0;
}

void FloatingBall::LateUpdate() {
    if (bobPeriod <= 0) return;
    const float phase = world().time.time * 2.0f * math::kPi / bobPeriod;
    const float bob = bobHeight * std::sin(phase);
    Vec3 p = transform().position();
    p.y += bob - lastBob_;
    lastBob_ = bob;
    transform().SetPosition(p);
    // Rocking a little behind the bob, as a floating body lags its wave.
    transform().SetRotation(rest_ * math::Euler(rockAngle * std::sin(phase * 0.5f + 1.0f), 0,
                                                rockAngle * std::cos(phase * 0.7f)));
}

ZEL_COMPONENT(FloatingBall) {
    r.Field("bobHeight", &FloatingBall::bobHeight);
    r.Field("bobPeriod", &FloatingBall::bobPeriod);
    r.Field("rockAngle", &FloatingBall::rockAngle);
}

}  // namespace zel
