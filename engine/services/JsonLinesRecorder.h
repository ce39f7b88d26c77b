// Appends each service call as one JSON line to a file (analytics.jsonl in the data folder).
#pragma once

#include <filesystem>

#include "engine/services/ServiceRecorder.h"

namespace zel {

class JsonLinesRecorder : public ServiceRecorder {
public:
    explicit JsonLinesRecorder(std::filesystem::path file);
    ~JsonLinesRecorder() override;
    JsonLinesRecorder(const JsonLinesRecorder&) = delete;
    JsonLinesRecorder& operator=(const JsonLinesRecorder&) = delete;

    bool Record(const nlohmann::json& call) override;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    int fd_ = -1;
    bool reportedFailure_ = false;
};

}  // namespace zel
