// Platform events: the input module pumps SDL's queue once per frame (frame phase "input") and
// hands every event to the listeners here, so window, interface and service code can react
// without owning the pump.
#pragma once

#include <SDL.h>

#include <functional>

#include "engine/core/CallbackList.h"

namespace zel {

class PlatformEvents {
public:
    using Listener = std::function<void(const SDL_Event&)>;
    static int AddListener(Listener l) { return List().Add(std::move(l)); }
    static void RemoveListener(int id) { List().Remove(id); }
    static void Dispatch(const SDL_Event& e) { List().Invoke(e); }

private:
    static CallbackList<void(const SDL_Event&)>& List() {
        static CallbackList<void(const SDL_Event&)> list;
        return list;
    }
};

}  // namespace zel
