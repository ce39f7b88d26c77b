// The social network kept locally: calls are recorded, start-up completes at the next frame,
// and the window being hidden or shown (SDL window events) reaches the hide callback.
#pragma once

#include <SDL.h>

#include "engine/scene/Object.h"
#include "engine/services/ServiceRecorder.h"
#include "engine/services/SocialNetwork.h"

namespace zel {

class LocalSocialNetwork : public SocialNetwork {
public:
    explicit LocalSocialNetwork(ServiceRecorder& recorder);
    ~LocalSocialNetwork() override;
    LocalSocialNetwork(const LocalSocialNetwork&) = delete;
    LocalSocialNetwork& operator=(const LocalSocialNetwork&) = delete;

    void Initialize(Component& owner, InitCallback onInitComplete, HideCallback onHideGame,
                    std::optional<std::string> authResponse) override;
    bool isInitialized() const override { return initialized_; }
    void Poll() override;
    // The game window became hidden (false) or visible (true); repeats are ignored.
    void SetGameShown(bool shown);
    void OnPlatformEvent(const SDL_Event& e);

private:
    ServiceRecorder* recorder_;
    Ref<Object> owner_;
    InitCallback onInit_;
    HideCallback onHide_;
    bool initialized_ = false;
    bool initPending_ = false;
    bool shown_ = true;
    int listener_ = 0;
};

}  // namespace zel
