// Routines: C++20 coroutines that wait for game time or the next frame, resumed by the world's
// scheduler and owned by the component that started them.
#pragma once

#include <coroutine>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/Object.h"

namespace zel {

class Component;
struct Time;

class Routine {
public:
    struct promise_type {
        double wakeTime = 0;  // game time at which to resume
        long wakeFrame = 0;   // or the frame on which to resume
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        // The owner destroys the frame; suspend_never here would free it twice.
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
        // Frames come from a per-thread free list by size, so a routine started at every
        // landing reuses the frame of the last one instead of allocating.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Routine() { Reset(); }

    bool done() const { return !h_ || h_.done(); }
    Handle handle() const { return h_; }
    void Reset() {
        if (h_) h_.destroy();
        h_ = {};
    }

private:
    Handle h_;
};

// co_await WaitForSeconds(s): resumes on the first frame at or after s more seconds of game time.
struct WaitForSeconds {
    float seconds;
    explicit WaitForSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// co_await NextFrame(): resumes in the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

class Scheduler {
public:
    ~Scheduler();
    // Runs the routine up to its first wait, then keeps it for later frames.
    void Start(Component& owner, Routine r);
    // Ends every routine and delayed call of `owner`; none of them steps again.
    void Cancel(Component& owner);
    void CancelRoutines(Component& owner);
    void Invoke(Component& owner, const std::string& method, double dueTime);
    void CancelInvoke(Component& owner);
    bool IsInvoking(const Component& owner, const std::string& method) const;
    // Resumes routines and calls delayed methods that are due at this game time and frame.
    void Run(double gameTime, long frame);
    size_t routineCount() const;
    void Clear();

private:
    struct Entry {
        Component* owner;
        std::shared_ptr<Object*> ownerToken;
        Routine routine;
        bool dead = false;
    };
    struct Call {
        Component* owner;
        std::shared_ptr<Object*> ownerToken;
        std::string method;
        double due;
        bool dead = false;
    };
    void Sweep();
    std::vector<Entry> routines_, startedDuringRun_;
    std::vector<Call> calls_, callsDuringRun_;
    bool running_ = false;
};

}  // namespace zel
