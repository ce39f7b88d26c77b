// The world's analytics and social services. By default each is the local backend writing one
// JSON line per call to analytics.jsonl in the data folder; tests swap in a MemoryRecorder.
// Gameplay code writes `Services::gameAnalytics().AddProgressionEvent(...)`.
#pragma once

#include <memory>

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
    static GameAnalytics& gameAnalytics() { return *Current().gameAnalytics_; }
    static PublisherAnalytics& publisherAnalytics() { return *Current().publisherAnalytics_; }
    static SocialNetwork& socialNetwork() { return *Current().social_; }

    // Replaces the file backend with memory for every service (the layers are rebuilt on it).
    MemoryRecorder& UseMemoryRecorder();
    ServiceRecorder& recorder() { return *recorder_; }
    // Installs another implementation of one service (a test double, a real SDK binding).
    void SetGameAnalytics(std::unique_ptr<GameAnalytics> s) { gameAnalytics_ = std::move(s); }
    void SetPublisherAnalytics(std::unique_ptr<PublisherAnalytics> s) {
        publisherAnalytics_ = std::move(s);
    }
    void SetSocialNetwork(std::unique_ptr<SocialNetwork> s) { social_ = std::move(s); }

    void Input() override;

private:
    void BuildLocalLayers();

    std::unique_ptr<ServiceRecorder> recorder_;
    std::unique_ptr<GameAnalytics> gameAnalytics_;
    std::unique_ptr<PublisherAnalytics> publisherAnalytics_;
    std::unique_ptr<SocialNetwork> social_;
};

}  // namespace zel
