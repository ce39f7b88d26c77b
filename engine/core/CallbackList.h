// CallbackList: listeners that may add or remove listeners (themselves included) while the list
// is being called. The one shape behind every listener list of the engine.
//  - A callback added during a call waits for the next call; one removed during it does not run.
//  - The running callback lives outside the list while it runs, so the list may grow or drop it.
//  - A call from inside a callback (a hook that renders a camera) skips the ones already running.
//  - With a Guard (a Ref to the owner), a callback whose owner is gone stops and is swept.
// Calling allocates nothing; adding may.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace zel {

// The guard of callbacks that have no owner: always alive.
struct NoGuard {
    friend bool operator==(const NoGuard&, std::nullptr_t) { return false; }
};

template <class Signature, class Guard = NoGuard>
class CallbackList;

template <class... Args, class Guard>
class CallbackList<void(Args...), Guard> {
public:
    using Callback = std::function<void(Args...)>;

    // Returns an id for Remove (never 0).
    int Add(Callback callback, Guard guard = {}) {
        entries_.push_back({++nextId_, std::move(guard), std::move(callback)});
        return nextId_;
    }

    void Remove(int id) {
        for (size_t i = 0; i < entries_.size(); ++i) {
            if (entries_[i].id != id) continue;
            if (calling_ > 0)
                entries_[i].id = 0;  // swept once the outermost call is done
            else
                entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }

    void Invoke(Args... args) {
        ++calling_;
        for (size_t i = 0, n = entries_.size(); i < n; ++i) {
            Entry& e = entries_[i];
            if (!e.id || !e.callback || e.guard == nullptr) continue;
            const int id = e.id;
            Callback running = std::move(e.callback);
            running(args...);
            // Put back unless it was removed meanwhile; the list may have moved.
            if (entries_[i].id == id) entries_[i].callback = std::move(running);
        }
        if (--calling_ == 0)
            std::erase_if(entries_, [](const Entry& e) { return !e.id || e.guard == nullptr; });
    }

    void Clear() {
        if (calling_ > 0)
            for (Entry& e : entries_) e.id = 0;
        else
            entries_.clear();
    }
    // Callbacks that would still run.
    size_t size() const {
        return static_cast<size_t>(
            std::count_if(entries_.begin(), entries_.end(),
                          [](const Entry& e) { return e.id && !(e.guard == nullptr); }));
    }
    bool empty() const { return size() == 0; }
    void Reserve(size_t n) { entries_.reserve(n); }

private:
    struct Entry {
        int id;
        Guard guard;
        Callback callback;
    };
    std::vector<Entry> entries_;
    int nextId_ = 0;
    int calling_ = 0;
};

}  // namespace zel
