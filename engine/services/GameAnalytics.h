// The game-analytics service: start-up and progression events.
#pragma once

#include <string_view>

namespace zel {

enum class ProgressionStatus { Start, Complete, Fail };

class GameAnalytics {
public:
    virtual ~GameAnalytics() = default;
    virtual void Initialize() = 0;
    // `progression` names the level, e.g. "Level_0".
    virtual void AddProgressionEvent(ProgressionStatus status, std::string_view progression) = 0;
};

}  // namespace zel
