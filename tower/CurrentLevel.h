// How the tower's components reach the running level: the scene's Level through M_Level, and
// its player and tower. Each reads as null when the scene has no level (yet).
#pragma once

#include "game/Level.h"
#include "game/M_Level.h"
#include "player/Player.h"
#include "tower/Tower.h"

namespace zel::tower {

inline Level* CurrentLevel() {
    M_Level* m = M_Level::I();
    return m ? m->currentLevel.get() : nullptr;
}
inline Player* CurrentPlayer() {
    Level* l = CurrentLevel();
    return l ? l->currentPlayer.get() : nullptr;
}
inline Tower* CurrentTower() {
    Level* l = CurrentLevel();
    return l ? l->currentTower.get() : nullptr;
}

}  // namespace zel::tower
