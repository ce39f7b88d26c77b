// Game analytics kept locally: each call becomes one recorded JSON object.
#pragma once

#include "engine/services/GameAnalytics.h"
#include "engine/services/ServiceRecorder.h"

namespace zel {

class LocalGameAnalytics : public GameAnalytics {
public:
    explicit LocalGameAnalytics(ServiceRecorder& recorder) : recorder_(&recorder) {}
    void Initialize() override;
    void AddProgressionEvent(ProgressionStatus status, std::string_view progression) override;

private:
    ServiceRecorder* recorder_;
};

}  // namespace zel
