// The publisher's analytics service: game started and game finished.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace zel {

class PublisherAnalytics {
public:
    using Properties = std::map<std::string, std::string>;
    virtual ~PublisherAnalytics() = default;
    // `level` is the level number as decimal text.
    virtual void GameStarted(std::string_view level) = 0;
    // `extra` may be null: no extra event properties.
    virtual void GameFinished(bool levelCompleted, float score, std::string_view level,
                              const Properties* extra) = 0;
};

}  // namespace zel
