// The tween runner: pooled records, stepped in the world's two tween slots.
#include "engine/tween/Tweens.h"

#include <algorithm>

#include "engine/tween/TweenRecord.h"

namespace zel {
namespace {
// Runs tweens from a pool of reused records. Start claims a record and the public starters fill in
// its target and end; each Advance pass then takes the matching active records through StepRecord,
// Begin, Progress and Apply. Handles and active entries name a record by index and generation, and
// Free changes the generation so that they stop matching. Callbacks may start or stop tweens
// during a pass, which is why freeing, recycling and sweeping the active list are separate steps.
constexpr double kEndTolerance = 1e-5;
}

Tweens::Tweens(World& world)
    : WorldModule(world, module_order::kTweens),
      records_(std::make_unique<TweenRecordPool>()),
      self_(std::make_shared<Tweens*>(this)) {}

// Handles share this cell and can outlive the runner; once it is null, their calls find no record
// and do nothing.
Tweens::~Tweens() {
    *self_ = nullptr;
}

// Resets the state a previous use may have left in the record. The old curve can stay because
// useCurve is off. The caller must still set the accessors or transform and the end value before
// the next pass. A negative duration becomes 0, so the tween completes on its first step past any
// delay.
TweenHandle Tweens::Start(TweenKind kind, Object& owner, float duration, uint32_t& index) {
    if (free_.empty()) {
        index = static_cast<uint32_t>(records_->size());
        records_->emplace_back().index = index;
    } else {
        index = free_.back();
        free_.pop_back();
    }
    TweenRecord& r = (*records_)[index];
    r.live = true;
    r.begun = false;
    r.kind = kind;
    r.update = TweenUpdate::Frame;
    r.rotateMode = RotateMode::Shortest;
    r.owner = Ref<Object>(&owner);
    r.transform = nullptr;
    r.duration = std::max(0.0f, duration);
    r.delay = 0;
    r.elapsed = 0;
    r.applied = 0;
    r.ease = Ease::Linear;
    r.useCurve = false;
    // Entries are appended and the sweep in Advance keeps their order, so tweens step in the order
    // they were started.
    active_.push_back({index, r.generation});
    ++running_;
    return TweenHandle(self_, index, r.generation);
}

TweenHandle Tweens::FloatTo(Object& owner, std::function<float()> get,
                            std::function<void(float)> set, float end, float duration) {
    uint32_t i;
    TweenHandle h = Start(TweenRecord::Kind::FloatTo, owner, duration, i);
    TweenRecord& r = (*records_)[i];
    r.getF = std::move(get);
    r.setF = std::move(set);
    r.endF = end;
    return h;
}

TweenHandle Tweens::Vec3By(Object& owner, std::function<Vec3()> get,
                           std::function<void(const Vec3&)> set, const Vec3& by, float duration) {
    uint32_t i;
    TweenHandle h = Start(TweenRecord::Kind::Vec3By, owner, duration, i);
    TweenRecord& r = (*records_)[i];
    r.getV = std::move(get);
    r.setV = std::move(set);
    r.end = by;
    return h;
}

TweenHandle Tweens::MoveBy(Transform& t, const Vec3& by, float duration) {
    uint32_t i;
    TweenHandle h = Start(TweenRecord::Kind::MoveBy, t, duration, i);
    (*records_)[i].transform = &t;
    (*records_)[i].end = by;
    return h;
}

TweenHandle Tweens::ScaleBy(Transform& t, const Vec3& by, float duration) {
    uint32_t i;
    TweenHandle h = Start(TweenRecord::Kind::ScaleBy, t, duration, i);
    (*records_)[i].transform = &t;
    (*records_)[i].end = by;
    return h;
}

TweenHandle Tweens::LocalRotateBy(Transform& t, const Vec3& eulerBy, float duration,
                                  RotateMode mode) {
    uint32_t i;
    TweenHandle h = Start(TweenRecord::Kind::LocalRotateBy, t, duration, i);
    TweenRecord& r = (*records_)[i];
    r.transform = &t;
    r.rotateMode = mode;
    r.end = eulerBy;
    // A relative turn needs no start angle, so it can be shortened here: 270 becomes -90. RotateTo
    // has to wait for Begin to know its difference.
    if (mode == RotateMode::Shortest)
        for (int k = 0; k < 3; ++k) r.end[k] = math::DeltaAngle(0.0f, eulerBy[k]);
    return h;
}

TweenHandle Tweens::MoveTo(Transform& t, const Vec3& worldEnd, float duration) {
    uint32_t i;
    TweenHandle h = Start(TweenRecord::Kind::MoveTo, t, duration, i);
    (*records_)[i].transform = &t;
    (*records_)[i].end = worldEnd;
    return h;
}

TweenHandle Tweens::RotateTo(Transform& t, const Vec3& endEuler, float duration, RotateMode mode) {
    uint32_t i;
    TweenHandle h = Start(TweenRecord::Kind::RotateTo, t, duration, i);
    (*records_)[i].transform = &t;
    (*records_)[i].rotateMode = mode;
    (*records_)[i].end = endEuler;
    return h;
}

// Finds the record only while it is live in the same generation. A pointer from here goes stale
// once the tween is freed, so code that runs callbacks must check the generation again.
TweenRecord* Tweens::Live(uint32_t index, uint32_t generation) {
    if (index >= records_->size()) return nullptr;
    TweenRecord& r = (*records_)[index];
    return r.live && r.generation == generation ? &r : nullptr;
}

void Tweens::StopAll() {
    for (auto& r : *records_)
        if (r.live) Free(r);
    // During a pass the walk still reads the list; the pass sweeps the stale entries itself.
    if (!advancing_) active_.clear();
}

// Must run once per live tween: a second call would lower running_ again and could put the index
// on the free list twice. The new generation also tells StepRecord that an accessor stopped the
// tween.
void Tweens::Free(TweenRecord& r) {
    r.live = false;
    ++r.generation;
    r.owner.reset();
    r.transform = nullptr;
    r.onComplete = nullptr;
    --running_;
    // A getter or setter may stop its own tween: it is running, so it and its record are kept
    // until the step ends.
    if (&r != stepping_) Recycle(r);
}

// Only here does the index become available to Start. Clearing the accessors destroys their
// captures, which must not happen while one of them is still executing.
void Tweens::Recycle(TweenRecord& r) {
    r.getF = nullptr;
    r.setF = nullptr;
    r.getV = nullptr;
    r.setV = nullptr;
    free_.push_back(r.index);
}

float Tweens::Progress(const TweenRecord& r, float t) {
    if (!r.useCurve) return EaseValue(r.ease, t);
    if (r.curve.empty()) return 0.0f;
    // The fraction is clamped but the curve's value is not, so progress may overshoot 1 or end
    // elsewhere. With a last key at time 2, t = 0.25 samples the curve at 0.5.
    return r.curve.Evaluate(math::Clamp01(t) * r.curve.keys().back().time);
}

// Runs on the first step past the delay, so changes made to the target during the delay count
// towards the start value. The relative kinds need no start value and take the default branch.
void Tweens::Begin(TweenRecord& r) {
    r.begun = true;
    switch (r.kind) {
        case TweenRecord::Kind::FloatTo:
            r.fromF = r.getF();
            break;
        case TweenRecord::Kind::MoveTo:
            r.from = r.transform->position();
            break;
        case TweenRecord::Kind::RotateTo: {
            r.from = r.transform->eulerAngles();
            // Keep the end as the difference to travel, so each step only scales it.
            for (int k = 0; k < 3; ++k)
                r.end[k] = r.rotateMode == RotateMode::Shortest
                               ? math::DeltaAngle(r.from[k], r.end[k])
                               : r.end[k] - r.from[k];
            break;
        }
        default:
            break;
    }
}

void Tweens::Apply(TweenRecord& r, float p) {
    // Relative kinds add only the progress gained since the last step: an amount of 10 going from
    // progress 0.3 to 0.5 adds 2. The kinds with an end value use p itself and overwrite what
    // others wrote in between.
    float step = p - r.applied;
    switch (r.kind) {
        case TweenRecord::Kind::FloatTo:
            r.setF(r.fromF + (r.endF - r.fromF) * p);
            break;
        case TweenRecord::Kind::Vec3By:
            r.setV(r.getV() + r.end * step);
            break;
        case TweenRecord::Kind::MoveBy:
            r.transform->SetPosition(r.transform->position() + r.end * step);
            break;
        case TweenRecord::Kind::ScaleBy:
            r.transform->SetLocalScale(r.transform->localScale() + r.end * step);
            break;
        case TweenRecord::Kind::LocalRotateBy: {
            // Undo the part applied so far and apply the whole part up to p: the increments
            // telescope to exactly Euler(amount) over the tween.
            Quat before = math::Euler(r.end * r.applied);
            Quat now = math::Euler(r.end * p);
            Quat inc = glm::inverse(before) * now;
            // Normalizing stops rounding errors from building up over many multiplied increments.
            r.transform->SetLocalRotation(glm::normalize(r.transform->localRotation() * inc));
            break;
        }
        case TweenRecord::Kind::MoveTo:
            r.transform->SetPosition(r.from + (r.end - r.from) * p);
            break;
        case TweenRecord::Kind::RotateTo:
            // Begin has already turned end into the difference to travel, so it is scaled and
            // added to the start angles.
            r.transform->SetRotation(math::Euler(r.from + r.end * p));
            break;
    }
    r.applied = p;
}

void Tweens::StepRecord(TweenRecord& r, float dt) {
    // Checked before anything else, because the accessors and the transform may be used only while
    // the owner exists. No completion callback runs.
    if (r.owner == nullptr) return Free(r);
    if (r.delay > 0) {
        r.delay -= dt;
        if (r.delay > kEndTolerance) return;
        // With 0.05 of delay left and a step of 0.08, the remaining 0.03 goes to the tween itself.
        dt = std::max(0.0f, -r.delay);  // the part of the step past the delay counts
        r.delay = 0;
    }
    // Saved because Begin and Apply run caller code that may stop this tween; a changed generation
    // afterwards reveals it.
    const uint32_t generation = r.generation;
    stepping_ = &r;
    if (!r.begun) Begin(r);
    // With a duration of 0 the end test below succeeds at once, so the division is not reached.
    r.elapsed += dt;
    // Frame times summed in floats fall a hair short of round durations (10 x 0.01 < 0.1):
    // a tween within 10 microseconds of its end is done.
    float t =
        r.elapsed + kEndTolerance >= r.duration ? 1.0f : static_cast<float>(r.elapsed / r.duration);
    // A getter called by Begin may have ended the tween already, in which case nothing is applied.
    if (r.generation == generation) Apply(r, Progress(r, t));
    stepping_ = nullptr;
    if (r.generation != generation) return Recycle(r);  // stopped by its own getter or setter
    if (t < 1.0f) return;
    // Freed before the callback runs, so the callback sees the tween ended and may start others.
    std::function<void()> done = std::move(r.onComplete);
    // The callback was moved out beforehand because Free clears that field, and a tween started by
    // the callback may reuse this record.
    Free(r);
    if (done) done();
}

void Tweens::Advance(TweenUpdate update, float dt) {
    // Tweens started during this pass (by a setter or a completion) wait for the next pass.
    const size_t n = active_.size();
    advancing_ = true;
    for (size_t i = 0; i < n; ++i) {
        // Copied, since a callback that starts a tween can make active_ reallocate.
        Entry e = active_[i];
        TweenRecord* r = Live(e.index, e.generation);
        if (r && r->update == update) StepRecord(*r, dt);
    }
    advancing_ = false;
    // Ended entries stay in place until the walk is over, so the first n positions do not shift
    // under it.
    active_.erase(std::remove_if(active_.begin(), active_.end(),
                                 [this](const Entry& e) { return !Live(e.index, e.generation); }),
                  active_.end());
}

// --- TweenHandle ---------------------------------------------------------------------------

TweenRecord* TweenHandle::Live() const {
    Tweens* t = tweens_ ? *tweens_ : nullptr;
    return t ? t->Live(index_, generation_) : nullptr;
}

bool TweenHandle::IsRunning() const {
    TweenRecord* r = Live();
    // After the owner is destroyed the record stays live until its next step, so the owner is
    // tested to report the end immediately.
    return r && r->owner != nullptr;
}

void TweenHandle::Stop() {
    if (TweenRecord* r = Live()) (*tweens_)->Free(*r);
}

TweenHandle& TweenHandle::SetEase(Ease e) {
    if (TweenRecord* r = Live()) {
        r->ease = e;
        r->useCurve = false;
    }
    return *this;
}

TweenHandle& TweenHandle::SetEase(const AnimationCurve& curve) {
    if (TweenRecord* r = Live()) {
        r->curve = curve;
        r->useCurve = true;
    }
    return *this;
}

TweenHandle& TweenHandle::SetDelay(float seconds) {
    // On a tween that has already begun, a delay pauses it; the start values and elapsed time are
    // kept.
    if (TweenRecord* r = Live()) r->delay = std::max(0.0f, seconds);
    return *this;
}

TweenHandle& TweenHandle::SetUpdate(TweenUpdate update) {
    if (TweenRecord* r = Live()) r->update = update;
    return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> callback) {
    if (TweenRecord* r = Live()) r->onComplete = std::move(callback);
    return *this;
}

}  // namespace zel
