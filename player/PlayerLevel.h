// PlayerLevel: the running level as the player's parts and the camera rig see it: the tower's
// look-ups, the player being played, and the game's answers to what the player does (the finish
// reached, a fall out, the sounds of a landing, a take-off and a stun). The game room provides
// it once at start-up; the player never includes the game's headers.
#pragma once

#include "tower/TowerLevel.h"

namespace zel {

class Player;

class PlayerLevel : public TowerLevel {
public:
    // Null while the scene has none (yet).
    virtual Player* CurrentPlayer() const = 0;
    // A player has been built: the running level plays it from now on.
    virtual void PlayerBuilt(Player& player) const = 0;
    virtual void PlayerFinished() const = 0;  // the level is won
    virtual void PlayerFailed() const = 0;    // the level is lost
    virtual void PlayLanding(int comboCount) const = 0;
    virtual void PlayTakeOff() const = 0;
    virtual void PlayStun() const = 0;

    // The tower's rider is the current player.
    TowerRider* CurrentRider() const final;

    // The provided level; before any is provided, one without a player, a tower or sounds.
    static const PlayerLevel& Get();
    // Provides it to the tower's parts too.
    static void Provide(const PlayerLevel& level);

protected:
    ~PlayerLevel() = default;
};

}  // namespace zel
