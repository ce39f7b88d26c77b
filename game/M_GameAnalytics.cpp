// Start-up of the game-analytics service and the level progression events.
#include "game/M_GameAnalytics.h"

#include <string>

#include "engine/services/Services.h"
#include "game/M_Level.h"

namespace zel {

// Starts the analytics service, then sends one progression event per call, labelled with M_Level's
// stored number; without an M_Level no event goes out.
void M_GameAnalytics::Start() {
    Services::gameAnalytics().Initialize();
}

void M_GameAnalytics::LevelBegin() {
    M_Level* ml = M_Level::I();
    if (!ml) return;
    Services::gameAnalytics().AddProgressionEvent(ProgressionStatus::Start,
                                                  "Level_" + std::to_string(ml->LevelNumber()));
}

void M_GameAnalytics::LevelComplete() {
    M_Level* ml = M_Level::I();
    if (!ml) return;
    // With 4 stored this sends "Level_3", the label LevelBegin used while 3 was stored, so the
    // number must be raised before this call.
    long long n = static_cast<long long>(ml->LevelNumber()) - 1;
    Services::gameAnalytics().AddProgressionEvent(ProgressionStatus::Complete,
                                                  "Level_" + std::to_string(n));
}

ZEL_COMPONENT(M_GameAnalytics) {
    r.Method("LevelBegin", &M_GameAnalytics::LevelBegin);
    r.Method("LevelComplete", &M_GameAnalytics::LevelComplete);
}

}  // namespace zel
