// Game-analytics calls as JSON objects.
#include "engine/services/LocalGameAnalytics.h"

namespace zel {
namespace {
// Turns each game-analytics call into a JSON object and passes it to the recorder given at
// construction, with progression statuses written as lower-case words.
const char* StatusName(ProgressionStatus s) {
    switch (s) {
        case ProgressionStatus::Start:
            return "start";
        case ProgressionStatus::Complete:
            return "complete";
        case ProgressionStatus::Fail:
            return "fail";
    }
    // Reached only by a value outside the named enumerators.
    return "?";
}
}  // namespace

void LocalGameAnalytics::Initialize() {
    recorder_->Record({{"service", "game-analytics"}, {"call", "initialize"}});
}

void LocalGameAnalytics::AddProgressionEvent(ProgressionStatus status,
                                             std::string_view progression) {
    // MemoryRecorder::Of selects calls by the "service" text, so it must stay the same in both
    // methods.
    recorder_->Record({{"service", "game-analytics"},
                       {"call", "progression"},
                       {"status", StatusName(status)},
                       {"progression", progression}});
}

}  // namespace zel
