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
        auto& s = State();
        for (auto it = s.listeners.begin(); it != s.listeners.end(); ++it)
            if (it->first == id) {
                // During a dispatch the entry is only emptied: the walk must not shift.
                if (s.dispatching)
                    it->second = nullptr;
                else
                    s.listeners.erase(it);
                return;
            }
    }
    static void Dispatch(const SDL_Event& e) {
        auto& s = State();
        bool outer = !s.dispatching;
        s.dispatching = true;
        // A listener may add or remove listeners while it runs: call a copy, walk by index.
        for (size_t i = 0; i < s.listeners.size(); ++i) {
            if (!s.listeners[i].second) continue;
            Listener l = s.listeners[i].second;
            l(e);
        }
        if (outer) {
            s.dispatching = false;
            std::erase_if(s.listeners, [](const auto& p) { return !p.second; });
        }
    }

private:
    struct S {
        int nextId = 0;
        bool dispatching = false;
        std::vector<std::pair<int, Listener>> listeners;
    };
    static S& State() {
        static S s;
        return s;
    }
};

}  // namespace zel
