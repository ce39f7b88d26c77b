// Where the local service backends put their calls: one JSON object per call.
#pragma once

#include <nlohmann/json.hpp>

namespace zel {

class ServiceRecorder {
public:
    virtual ~ServiceRecorder() = default;
    // False when the call could not be kept (already logged).
    virtual bool Record(const nlohmann::json& call) = 0;
};

}  // namespace zel
