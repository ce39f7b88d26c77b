// Local social-network backend.
#include "engine/services/LocalSocialNetwork.h"

#include "engine/platform/PlatformEvents.h"
#include "engine/scene/Component.h"

namespace zel {

// Records social-network calls and answers them through callbacks. Initialize stores the
// callbacks, and the next Poll completes the start-up. Window events arrive through the platform
// listener registered here and reach SetGameShown, which passes on changes of visibility.
LocalSocialNetwork::LocalSocialNetwork(ServiceRecorder& recorder) : recorder_(&recorder) {
    listener_ = PlatformEvents::AddListener([this](const SDL_Event& e) { OnPlatformEvent(e); });
}

LocalSocialNetwork::~LocalSocialNetwork() {
    // The listener captured this, so it must not outlive the object.
    PlatformEvents::RemoveListener(listener_);
}

void LocalSocialNetwork::Initialize(Component& owner, InitCallback onInitComplete,
                                    HideCallback onHideGame,
                                    std::optional<std::string> authResponse) {
    // The owner is held as a Ref and compared with null before each callback.
    owner_ = Ref<Object>(static_cast<Object&>(owner));
    onInit_ = std::move(onInitComplete);
    onHide_ = std::move(onHideGame);
    recorder_->Record({{"service", "social"},
                       {"call", "initialize"},
                       {"authResponse", authResponse ? nlohmann::json(*authResponse) : nullptr}});
    // A real service finishes its start-up later; so does this one, at the next frame.
    initPending_ = true;
}

void LocalSocialNetwork::Poll() {
    if (!initPending_) return;
    // Cleared before the callback runs, so an Initialize made from inside it stays pending for the
    // following Poll.
    initPending_ = false;
    initialized_ = true;
    recorder_->Record({{"service", "social"}, {"call", "init-complete"}});
    if (owner_ != nullptr && onInit_) onInit_();
}

void LocalSocialNetwork::SetGameShown(bool shown) {
    if (shown == shown_) return;
    // Stored even before start-up, so later repeats are still recognised; a change made then is
    // not reported afterwards.
    shown_ = shown;
    if (!initialized_ && !initPending_) return;  // not started: nobody to tell
    recorder_->Record({{"service", "social"}, {"call", "hide-game"}, {"isGameShown", shown}});
    // While start-up is pending this can run before the init callback.
    if (owner_ != nullptr && onHide_) onHide_(shown);
}

void LocalSocialNetwork::OnPlatformEvent(const SDL_Event& e) {
    if (e.type != SDL_WINDOWEVENT) return;
    switch (e.window.event) {
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_MINIMIZED:
            SetGameShown(false);
            break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
            SetGameShown(true);
            break;
        default:
            break;
    }
}

}  // namespace zel
