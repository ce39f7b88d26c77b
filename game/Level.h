// Level: one run at one tower. Builds the player and the tower for the stored level number
// once before its first frame and again on every restart; the camera rig stays.
#pragma once

#include "engine/scene/Component.h"

namespace zel {

class CameraParent;
class Player;
class PlayerLevel;
class Tower;

class Level : public Component {
public:
    static void Describe(TypeBuilder<Level>& r);
    Ref<Player> currentPlayer;
    Ref<Tower> currentTower;
    // Scene data, or found at the first build; never replaced by a restart.
    Ref<CameraParent> currentCamera;

    void OnCreate() override;
    void Start() override;

    // Replaces the player and the tower with new ones for the stored level number.
    void RestartLevel();

    // The scene's running level and its player and tower, through M_Level; each is null while
    // the scene has none (yet).
    static Level* Current();
    static Player* CurrentPlayer();
    static Tower* CurrentTower();
    // The same look-ups, and the game's answers to the player, for the rooms under the game
    // (the tower, the player, the camera rig), which know nothing of the game.
    static const PlayerLevel& Lookups();

    // The tower template a stored level number selects: past the last template the list
    // starts again from the first; a negative number (only an edited file holds one) is 0.
    static int TowerIndex(int levelNumber, int templateCount);

private:
    void BuildLevel();
};

}  // namespace zel
