// Platform events: the input module pumps SDL's queue once per frame (frame phase "input") and
// hands every event to the listeners here, so window, interface and service code can react
// without owning the pump.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include <SDL.h>

namespace zel {

class PlatformEvents {
public:
    using Listener = std::function<void(const SDL_Event&)>;
    static int AddListener(Listener l) {
        auto& s = State();
        s.listeners.emplace_back(++s.nextId, std::move(l));
        return s.nextId;
    }
    static void RemoveListener(int id) {
        auto& v = State().listeners;
        for (auto it = v.begin(); it != v.end(); ++it)
            if (it->first == id) {
                v.erase(it);
                return;
            }
    }
    static void Dispatch(const SDL_Event& e) {
        auto& v = State().listeners;
        for (size_t i = 0; i < v.size(); ++i) v[i].second(e);
    }

private:
    struct S {
        int nextId = 0;
        std::vector<std::pair<int, Listener>> listeners;
    };
    static S& State() {
        static S s;
        return s;
    }
};

}  // namespace zel
