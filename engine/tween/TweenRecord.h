// TweenRecord: one tween as the runner keeps it. Private to the tween module: callers hold a
// TweenHandle.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>

#include "engine/core/Math.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"
#include "engine/tween/AnimationCurve.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenHandle.h"

namespace zel {

enum class TweenKind { FloatTo, Vec3By, MoveBy, ScaleBy, LocalRotateBy, MoveTo, RotateTo };

// One pooled tween. Records are reused, so starting a tween in a steady game allocates nothing
// (the callbacks' captures fit the function objects' inline storage when they are a pointer or
// two).
struct TweenRecord {
    using Kind = TweenKind;

    uint32_t index = 0;
    uint32_t generation = 1;  // bumped when the record is freed; stale handles miss
    bool live = false;
    bool begun = false;  // start values captured (after the delay)
    Kind kind = Kind::FloatTo;
    TweenUpdate update = TweenUpdate::Frame;
    RotateMode rotateMode = RotateMode::Shortest;
    Ref<Object> owner;               // the tween stops silently once this is destroyed
    Transform* transform = nullptr;  // the target of transform tweens; valid while owner is
    float duration = 0;
    float delay = 0;
    double elapsed = 0;  // summed in double: long tweens must not drift
    float applied = 0;   // progress already applied by relative tweens
    Ease ease = Ease::Linear;
    bool useCurve = false;
    AnimationCurve curve;  // kept between uses so its key storage is reused
    float fromF = 0, endF = 0;
    Vec3 from{0.0f}, end{0.0f};  // relative tweens: end is the amount to add
    std::function<float()> getF;
    std::function<void(float)> setF;
    std::function<Vec3()> getV;
    std::function<void(const Vec3&)> setV;
    std::function<void()> onComplete;
};

// A deque: records never move, so one can be stepped while a callback starts another.
struct TweenRecordPool : std::deque<TweenRecord> {};

}  // namespace zel
