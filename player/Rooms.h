// The other rooms' classes this room calls, while they land: each block compiles to nothing
// until its headers are on the branch.
#pragma once

#if __has_include("tower/Tower.h") && __has_include(                                 \
                                          "tower/Trampoline.h") &&                   \
                                          __has_include("tower/TrampolineMesh.h") && \
                                                        __has_include("tower/TowerObject.h")
#include "tower/Tower.h"
#include "tower/TowerObject.h"
#include "tower/Trampoline.h"
#include "tower/TrampolineMesh.h"
#define ZEL_PLAYER_HAS_TOWER 1
#else
#define ZEL_PLAYER_HAS_TOWER 0
#endif

#if __has_include("game/M_Level.h") && __has_include(                        \
                                           "game/Level.h") &&                \
                                           __has_include("game/M_Game.h") && \
                                                         __has_include("game/LevelInfoUI.h")
#include "game/Level.h"
#include "game/LevelInfoUI.h"
#include "game/M_Game.h"
#include "game/M_Level.h"
#define ZEL_PLAYER_HAS_GAME 1
#else
#define ZEL_PLAYER_HAS_GAME 0
#endif

namespace zel {

class Level;
class Player;
class Tower;

// The scene's current level, player and tower; null where the scene has none.
inline Level* CurrentLevel() {
#if ZEL_PLAYER_HAS_GAME
    M_Level* m = M_Level::I();
    return m ? m->currentLevel.get() : nullptr;
#else
    return nullptr;
#endif
}
inline Player* CurrentPlayer() {
#if ZEL_PLAYER_HAS_GAME
    Level* l = CurrentLevel();
    return l ? l->currentPlayer.get() : nullptr;
#else
    return nullptr;
#endif
}
inline Tower* CurrentTower() {
#if ZEL_PLAYER_HAS_GAME && ZEL_PLAYER_HAS_TOWER
    Level* l = CurrentLevel();
    return l ? l->currentTower.get() : nullptr;
#else
    return nullptr;
#endif
}

}  // namespace zel
