// M_GameAnalytics: starts the game-analytics service and sends the level progression events.
#pragma once

#include "game/Manager.h"

namespace zel {

class M_GameAnalytics : public Manager<M_GameAnalytics, ManagerStore::LookupOnly> {
public:
    static void Describe(TypeBuilder<M_GameAnalytics>& r);
    void Start() override;

    // "Level_" + the stored level number, status start.
    void LevelBegin();
    // "Level_" + (the stored level number - 1), status complete: bound after the next-level
    // step, it names the level just completed.
    void LevelComplete();
};

}  // namespace zel
