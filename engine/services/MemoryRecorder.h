// Keeps service calls in memory, for tests.
#pragma once

#include <string_view>
#include <vector>

#include "engine/services/ServiceRecorder.h"

namespace zel {

class MemoryRecorder : public ServiceRecorder {
public:
    bool Record(const nlohmann::json& call) override {
        calls.push_back(call);
        return true;
    }
    // The calls of one service ("game-analytics", "publisher-analytics", "social").
    std::vector<nlohmann::json> Of(std::string_view service) const {
        std::vector<nlohmann::json> out;
        for (const auto& c : calls)
            if (c.value("service", "") == service) out.push_back(c);
        return out;
    }
    std::vector<nlohmann::json> calls;
};

}  // namespace zel
