// Tweens: the world's tween runner. Float tweens through a getter and a setter, relative
// (additive) move / scale / rotate tweens on transforms, and world position / rotation tweens
// to an end value; advanced every frame or at every physics step.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/run/WorldModule.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"
#include "engine/tween/AnimationCurve.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenHandle.h"

namespace zel {

// The runner's pooled records live in its private header (engine/tween/TweenRecord.h).
enum class TweenKind;
struct TweenRecord;
struct TweenRecordPool;

class Tweens final : public WorldModule {
public:
    explicit Tweens(World& world);
    ~Tweens() override;

    // A float from its value at the start to `end`. `owner` is the object whose state the
    // accessors touch: the tween ends silently when it is destroyed.
    TweenHandle FloatTo(Object& owner, std::function<float()> get, std::function<void(float)> set,
                        float end, float duration);
    // Adds `by` to a vector through its accessors over `duration`, step by step: each step adds
    // only the change of its own offset, so tweens running together on one value add up.
    TweenHandle Vec3By(Object& owner, std::function<Vec3()> get,
                       std::function<void(const Vec3&)> set, const Vec3& by, float duration);

    // Relative and additive, like Vec3By: world position, local scale, local rotation.
    TweenHandle MoveBy(Transform& t, const Vec3& by, float duration);
    TweenHandle ScaleBy(Transform& t, const Vec3& by, float duration);
    // Turns the local rotation by Euler angles; each step applies only its increment on top of
    // whatever the rotation then is, in the object's own frame.
    TweenHandle LocalRotateBy(Transform& t, const Vec3& eulerBy, float duration,
                              RotateMode mode = RotateMode::Shortest);

    // To an end value, from the value at the start (after any delay).
    TweenHandle MoveTo(Transform& t, const Vec3& worldEnd, float duration);
    // World rotation to end Euler angles, interpolating the angles themselves.
    TweenHandle RotateTo(Transform& t, const Vec3& endEuler, float duration,
                         RotateMode mode = RotateMode::Shortest);

    // Stops every tween without completing it.
    void StopAll();
    // Tweens started and not yet ended.
    int runningCount() const { return running_; }

    void FixedStepTweens(float dt) override { Advance(TweenUpdate::FixedStep, dt); }
    void FrameTweens(float dt) override { Advance(TweenUpdate::Frame, dt); }
    void SceneUnloaded() override { StopAll(); }

private:
    friend class TweenHandle;
    struct Entry {
        uint32_t index;
        uint32_t generation;
    };

    TweenHandle Start(TweenKind kind, Object& owner, float duration, uint32_t& index);
    TweenRecord* Live(uint32_t index, uint32_t generation);
    void Advance(TweenUpdate update, float dt);
    void StepRecord(TweenRecord& r, float dt);
    void Begin(TweenRecord& r);
    void Apply(TweenRecord& r, float progress);
    void Free(TweenRecord& r);
    void Recycle(TweenRecord& r);
    static float Progress(const TweenRecord& r, float t);

    std::unique_ptr<TweenRecordPool> records_;
    std::vector<uint32_t> free_;
    std::vector<Entry> active_;
    std::shared_ptr<Tweens*> self_;  // handles see through this whether the module still exists
    int running_ = 0;
    bool advancing_ = false;
    TweenRecord* stepping_ = nullptr;  // whose getter or setter is running
};

}  // namespace zel
