// A variable declared like a static whose value belongs to a world: each world holds its own,
// starting from the declared initial value, and the name reads and writes the current world's.
// Two worlds alive together, or one after another, never see each other's values.
#pragma once

#include <utility>

#include "engine/run/World.h"

namespace zel {

template <class V>
class WorldLocal {
public:
    WorldLocal() = default;
    WorldLocal(V initial) : initial_(std::move(initial)) {}  // NOLINT: reads like `static V x = v`
    WorldLocal(const WorldLocal&) = delete;
    WorldLocal& operator=(const WorldLocal&) = delete;

    // The current world's value, and a given world's.
    V& operator*() const { return in(World::Current()); }
    V* operator->() const { return &**this; }
    operator V&() const { return **this; }  // NOLINT: used where the value is
    V& in(World& w) const { return w.Local(this, initial_); }

    WorldLocal& operator=(V v) {
        **this = std::move(v);
        return *this;
    }

private:
    V initial_{};
};

}  // namespace zel
