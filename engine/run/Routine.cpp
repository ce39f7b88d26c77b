// The scheduler resumes routines in start order and calls delayed methods by name.
#include "engine/run/Routine.h"

#include <algorithm>
#include <exception>
#include <mutex>

#include "engine/core/Log.h"
#include "engine/run/World.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeRegistry.h"

namespace zel {
namespace {
// Game-time sums of frame times drift by a few ulps; treat them as reached.
constexpr double kTimeSlack = 1e-5;

// Routine frames by size class of 64 bytes; larger ones go straight to the heap.
constexpr std::size_t kFrameGrain = 64;
// Class 0 is never used, as FrameClass starts at 1. The largest pooled class is 31, so frames up
// to 1984 bytes are pooled and 1985 bytes already go to the heap.
constexpr std::size_t kFrameClasses = 32;

// One list of free blocks per size class. A free block's first bytes hold the pointer to the next
// one, so the lists need no memory of their own. `prev` and `next` link the pools of all threads.
struct FramePool {
    void* free[kFrameClasses] = {};
    FramePool* prev = nullptr;
    FramePool* next = nullptr;
};

// Each thread's pool lives on the heap and is linked here: a leak checker does not look into
// thread-local storage, and would take pooled frames held only from there for leaks.
std::mutex gPoolsMutex;
// Head of the linked pools, changed only under `gPoolsMutex`. The free lists need no lock, since
// each thread works on its own pool.
FramePool* gPools = nullptr;

// Ties a pool to its thread: it is linked in on the thread's first use and, at thread exit,
// unlinked, emptied and deleted.
struct PoolOwner {
    FramePool* pool = new FramePool;
    PoolOwner() {
        std::lock_guard lock(gPoolsMutex);
        pool->next = gPools;
        if (gPools) gPools->prev = pool;
        gPools = pool;
    }
    ~PoolOwner() {
        {
            // The lock covers only the unlinking; the blocks freed afterwards belong to this
            // thread alone.
            std::lock_guard lock(gPoolsMutex);
            (pool->prev ? pool->prev->next : gPools) = pool->next;
            if (pool->next) pool->next->prev = pool->prev;
        }
        for (void*& head : pool->free)
            while (void* p = head) {
                // The link is stored inside the block, so it must be read before the block is
                // freed.
                head = *static_cast<void**>(p);
                ::operator delete(p);
            }
        delete pool;
        destroyed = true;
    }
    // A routine ended during thread exit, after the pool, frees its frame directly.
    static inline thread_local bool destroyed = false;
};

// Returns null once this thread's pool is gone, and the callers then use the heap directly.
FramePool* Pool() {
    thread_local PoolOwner owner;
    return PoolOwner::destroyed ? nullptr : owner.pool;
}

// Rounds up to whole grains: 1 to 64 bytes give class 1, and 65 gives class 2.
std::size_t FrameClass(std::size_t size) {
    return std::max<std::size_t>(1, (size + kFrameGrain - 1) / kFrameGrain);
}
}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    std::size_t c = FrameClass(size);
    FramePool* pool = c < kFrameClasses ? Pool() : nullptr;
    if (!pool) return ::operator new(size);
    if (void* p = pool->free[c]) {
        pool->free[c] = *static_cast<void**>(p);
        return p;
    }
    // Allocates the full class size, not `size`, because the block may later be reused for any
    // frame of the same class.
    std::size_t bytes = c * kFrameGrain;
    return ::operator new(bytes);
}

// `size` is the same value operator new was given, so the block returns to the class it was taken
// from. Freed blocks stay in the pool until the thread ends.
void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    std::size_t c = FrameClass(size);
    FramePool* pool = c < kFrameClasses ? Pool() : nullptr;
    if (!pool) return ::operator delete(frame);
    *static_cast<void**>(frame) = pool->free[c];
    pool->free[c] = frame;
}

// Does not rethrow, so the exception stops here and Start or Run carries on with the other
// routines.
void Routine::promise_type::unhandled_exception() {
    Log::Error("a routine threw an exception; it is ended");
}

void WaitForSeconds::await_suspend(Routine::Handle h) const noexcept {
    const Time& t = World::Current().time;
    h.promise().wakeTime = t.timeExact + static_cast<double>(seconds);
    // Even a wait of zero seconds resumes no earlier than the next frame; Run requires both the
    // time and the frame to be reached.
    h.promise().wakeFrame = t.frameCount + 1;
}

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
    const Time& t = World::Current().time;
    // Clears the time left by an earlier WaitForSeconds, so only the frame number counts.
    h.promise().wakeTime = 0;
    h.promise().wakeFrame = t.frameCount + 1;
}

Scheduler::~Scheduler() {
    Clear();
}

void Scheduler::Clear() {
    routines_.clear();
    startedDuringRun_.clear();
    calls_.clear();
    callsDuringRun_.clear();
}

// Runs the routine up to its first suspension before returning. A finished routine is ignored, and
// one whose object is inactive is dropped with a warning.
void Scheduler::Start(Component& owner, Routine r) {
    if (r.done()) return;
    if (!owner.gameObject().activeInHierarchy()) {
        Log::Warning("routine not started: object '" + owner.gameObject().name + "' is inactive");
        return;
    }
    Entry e{&owner, owner.LifeToken(), std::move(r)};
    Routine::Handle h = e.routine.handle();
    // Keep the entry before the first resume so the routine can cancel itself.
    auto& list = running_ ? startedDuringRun_ : routines_;
    list.push_back(std::move(e));
    // The resumed routine may start others, which can reallocate the list. The entry is therefore
    // found again by index, and the copied handle `h` is used to resume.
    size_t index = list.size() - 1;
    // Start can be called from inside a running routine, so the old value is restored rather than
    // set to false. Until then cancels only mark entries, and the frame being executed is not
    // destroyed under itself.
    bool wasRunning = running_;
    running_ = true;
    h.resume();
    running_ = wasRunning;
    Entry& me = list[index];
    if (me.routine.done() || me.dead) me.dead = true;
    if (!running_) Sweep();
}

// Marks entries instead of erasing them, because the caller may itself be one of these routines.
// While running, the removal waits for the Sweep at the end.
void Scheduler::CancelRoutines(Component& owner) {
    for (auto* l : {&routines_, &startedDuringRun_})
        for (auto& e : *l)
            if (e.owner == &owner) e.dead = true;
    if (!running_) Sweep();
}

void Scheduler::Cancel(Component& owner) {
    CancelRoutines(owner);
    CancelInvoke(owner);
}

void Scheduler::Invoke(Component& owner, const std::string& method, double dueTime) {
    // During a run the call goes to a separate list, so one with no delay made from a routine or
    // delayed method waits for the next Run.
    Call c{&owner, owner.LifeToken(), method, dueTime};
    (running_ ? callsDuringRun_ : calls_).push_back(std::move(c));
}

void Scheduler::CancelInvoke(Component& owner) {
    for (auto* l : {&calls_, &callsDuringRun_})
        for (auto& c : *l)
            if (c.owner == &owner) c.dead = true;
    if (!running_) Sweep();
}

bool Scheduler::IsInvoking(const Component& owner, const std::string& method) const {
    for (auto* l : {&calls_, &callsDuringRun_})
        for (auto& c : *l)
            if (!c.dead && c.owner == &owner && c.method == method) return true;
    return false;
}

// Resumes the routines that are due, then makes the delayed calls that are due. Entries added
// meanwhile go to the other lists and join in Sweep, so the loops walk lists that do not grow.
void Scheduler::Run(double now, long frame) {
    running_ = true;
    for (size_t i = 0; i < routines_.size(); ++i) {
        Entry& e = routines_[i];
        // The token is tested before the owner is used, as the owner pointer may no longer be
        // valid once it reads false.
        if (e.dead || !*e.ownerToken) {
            e.dead = true;
            continue;
        }
        auto& p = e.routine.handle().promise();
        if (frame < p.wakeFrame || now + kTimeSlack < p.wakeTime) continue;
        e.routine.handle().resume();
        // The vector is not touched by resume (new routines go to startedDuringRun_).
        if (routines_[i].routine.done()) routines_[i].dead = true;
    }
    // Goes in the order the calls were made, not by due time: if one due at 2.0 was added before
    // one due at 1.0 and both are reached in the same Run, the first added goes first.
    for (size_t i = 0; i < calls_.size(); ++i) {
        if (calls_[i].dead || !*calls_[i].ownerToken) {
            calls_[i].dead = true;
            continue;
        }
        if (now + kTimeSlack < calls_[i].due) continue;
        // Marked before the call, so inside the method IsInvoking no longer counts it, and an
        // Invoke of the same name adds a new entry.
        calls_[i].dead = true;
        Component* owner = calls_[i].owner;
        std::string method = calls_[i].method;
        if (!TypeRegistry::Call(*owner, method))
            Log::Error("delayed call: '" + owner->gameObject().name + "' has no method '" + method +
                       "'");
    }
    running_ = false;
    Sweep();
}

// Must not run while a routine or delayed call is executing, since it moves and destroys entries.
// New entries are appended and the removal keeps the order, so start order holds.
void Scheduler::Sweep() {
    for (auto& e : startedDuringRun_) routines_.push_back(std::move(e));
    startedDuringRun_.clear();
    for (auto& c : callsDuringRun_) calls_.push_back(std::move(c));
    callsDuringRun_.clear();
    routines_.erase(
        std::remove_if(routines_.begin(), routines_.end(), [](const Entry& e) { return e.dead; }),
        routines_.end());
    calls_.erase(std::remove_if(calls_.begin(), calls_.end(), [](const Call& c) { return c.dead; }),
                 calls_.end());
}

// Counts both lists and skips marked entries, so the number is also right in the middle of a run.
size_t Scheduler::routineCount() const {
    size_t n = 0;
    for (auto& e : routines_) n += !e.dead;
    for (auto& e : startedDuringRun_) n += !e.dead;
    return n;
}

// Component's routine API forwards to its world's scheduler.
void Component::StartRoutine(Routine r) {
    world().scheduler().Start(*this, std::move(r));
}
void Component::StopAllRoutines() {
    world().scheduler().CancelRoutines(*this);
}
void Component::Invoke(const std::string& method, float delay) {
    // The delay becomes an absolute game time here, once; zero or less is due at the next Run.
    world().scheduler().Invoke(*this, method, world().time.timeExact + static_cast<double>(delay));
}
void Component::CancelInvoke() {
    world().scheduler().CancelInvoke(*this);
}
bool Component::IsInvoking(const std::string& method) const {
    return world().scheduler().IsInvoking(*this, method);
}

}  // namespace zel
