// Publisher analytics kept locally: each call becomes one recorded JSON object.
#pragma once

#include "engine/services/PublisherAnalytics.h"
#include "engine/services/ServiceRecorder.h"

namespace zel {

class LocalPublisherAnalytics : public PublisherAnalytics {
public:
    explicit LocalPublisherAnalytics(ServiceRecorder& recorder) : recorder_(&recorder) {}
    void GameStarted(std::string_view level) override;
    void GameFinished(bool levelCompleted, float score, std::string_view level,
                      const Properties* extra) override;

private:
    ServiceRecorder* recorder_;
};

}  // namespace zel
