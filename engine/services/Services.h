// The world's analytics and social services. By default each is the local backend writing one
// JSON line per call to analytics.jsonl in the data folder; tests swap in a MemoryRecorder.
// Gameplay code writes `Services::gameAnalytics().AddProgressionEvent(...)`.
#pragma once

#include <memory>

#include "engine/core/Assert.h"
#include "engine/run/WorldModule.h"
#include "engine/services/GameAnalytics.h"
#include "engine/services/MemoryRecorder.h"
#include "engine/services/PublisherAnalytics.h"
#include "engine/services/ServiceRecorder.h"
#include "engine/services/SocialNetwork.h"

namespace zel {

class Services : public WorldModule {
public:
    static constexpr const char* kLogFile = "analytics.jsonl";

    explicit Services(World& world);
    ~Services() override;
    static Services& Current();

    // The current world's services.
    static GameAnalytics& gameAnalytics() { return Held(Current().gameAnalytics_); }
    static PublisherAnalytics& publisherAnalytics() { return Held(Current().publisherAnalytics_); }
    static SocialNetwork& socialNetwork() { return Held(Current().social_); }

    // Replaces the file backend with memory for every service (the layers are rebuilt on it).
    MemoryRecorder& UseMemoryRecorder();
    ServiceRecorder& recorder() { return *recorder_; }
    // Installs another implementation of one service (a test double, a real SDK binding).
    // Every service is always there: a null replacement is a fault of the caller.
    void SetGameAnalytics(std::unique_ptr<GameAnalytics> s) {
        gameAnalytics_ = Given(std::move(s));
    }
    void SetPublisherAnalytics(std::unique_ptr<PublisherAnalytics> s) {
        publisherAnalytics_ = Given(std::move(s));
    }
    void SetSocialNetwork(std::unique_ptr<SocialNetwork> s) { social_ = Given(std::move(s)); }

    void Input() override;

private:
    template <class S>
    static S& Held(const std::unique_ptr<S>& s) {
        ZEL_ASSERT(s != nullptr, "a service used while it is being replaced");
        return *s;
    }
    template <class S>
    static std::unique_ptr<S> Given(std::unique_ptr<S> s) {
        ZEL_ASSERT(s != nullptr, "a service replaced by nothing");
        return s;
    }
    void BuildLocalLayers();

    std::unique_ptr<ServiceRecorder> recorder_;
    std::unique_ptr<GameAnalytics> gameAnalytics_;
    std::unique_ptr<PublisherAnalytics> publisherAnalytics_;
    std::unique_ptr<SocialNetwork> social_;
};

}  // namespace zel
