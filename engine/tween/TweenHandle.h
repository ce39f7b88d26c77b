// TweenHandle: a caller's hold on one running tween — to configure it right after starting it,
// to stop it where it stands, and to ask whether it still runs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/tween/AnimationCurve.h"
#include "engine/tween/Ease.h"

namespace zel {

class Tweens;
struct TweenRecord;

// When a tween advances: with the per-frame tweens (after routines) or at every physics step.
enum class TweenUpdate { Frame, FixedStep };

// How a rotation tween reads its angles: Shortest takes every Euler difference above 180 degrees
// the other way round (as its value minus 360), so no axis turns more than half a turn.
enum class RotateMode { Full, Shortest };

class TweenHandle {
public:
    TweenHandle() = default;

    // True from the start (its delay included) until it completes, is stopped, or its target
    // is destroyed. An empty handle is not running.
    bool IsRunning() const;
    // Stops the tween where it stands: the value keeps what it had, no completion callback.
    // Harmless on an empty or finished handle.
    void Stop();

    // Setters for the tween just started; they do nothing once it has ended.
    TweenHandle& SetEase(Ease e);
    // The curve maps the elapsed fraction t to progress as curve(t * time of its last key), so
    // the whole curve is played over the tween's duration.
    TweenHandle& SetEase(const AnimationCurve& curve);
    TweenHandle& SetDelay(float seconds);
    TweenHandle& SetUpdate(TweenUpdate update);
    TweenHandle& OnComplete(std::function<void()> callback);

    // Drops the hold; the tween itself keeps running.
    void Release() { *this = TweenHandle(); }

private:
    friend class Tweens;
    TweenHandle(std::shared_ptr<Tweens*> tweens, uint32_t index, uint32_t generation)
        : tweens_(std::move(tweens)), index_(index), generation_(generation) {}
    TweenRecord* Live() const;

    std::shared_ptr<Tweens*> tweens_;  // null once the module is gone
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

}  // namespace zel
