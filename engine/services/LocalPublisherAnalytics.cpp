// Publisher-analytics calls as JSON objects.
#include "engine/services/LocalPublisherAnalytics.h"

namespace zel {

// Turns the start and finish of a game into JSON objects and passes them to the recorder given at
// construction.
void LocalPublisherAnalytics::GameStarted(std::string_view level) {
    recorder_->Record(
        {{"service", "publisher-analytics"}, {"call", "game-started"}, {"level", level}});
}

void LocalPublisherAnalytics::GameFinished(bool levelCompleted, float score, std::string_view level,
                                           const Properties* extra) {
    nlohmann::json call = {{"service", "publisher-analytics"},
                           {"call", "game-finished"},
                           {"levelCompleted", levelCompleted},
                           {"score", score},
                           {"level", level}};
    // The key is present in either case: null when the caller gave no properties, an empty object
    // when it gave an empty map.
    call["extra"] = extra ? nlohmann::json(*extra) : nlohmann::json(nullptr);
    recorder_->Record(call);
}

}  // namespace zel
