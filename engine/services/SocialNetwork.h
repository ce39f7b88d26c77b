// The social-network service: start-up with a completion callback and a callback for the game
// being hidden or shown.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace zel {

class Component;

class SocialNetwork {
public:
    using InitCallback = std::function<void()>;
    using HideCallback = std::function<void(bool isGameShown)>;
    virtual ~SocialNetwork() = default;
    // The callbacks belong to `owner`: they are dropped once it is destroyed. Starting again
    // replaces them (a reloaded scene's manager takes over).
    virtual void Initialize(Component& owner, InitCallback onInitComplete, HideCallback onHideGame,
                            std::optional<std::string> authResponse) = 0;
    virtual bool isInitialized() const = 0;
    // Called once per frame (input phase): delivers a completed start-up.
    virtual void Poll() = 0;
};

}  // namespace zel
