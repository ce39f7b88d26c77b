// The provided level, or one that has nothing to offer when the game room is not linked in.
#include "player/PlayerLevel.h"

#include "engine/core/Assert.h"
#include "player/Player.h"

namespace zel {
namespace {

class NoLevel final : public PlayerLevel {
public:
    Tower* CurrentTower() const override { return nullptr; }
    void TowerBuilt(Tower&) const override {}
    Player* CurrentPlayer() const override { return nullptr; }
    void PlayerBuilt(Player&) const override {}
    void PlayerFinished() const override {}
    void PlayerFailed() const override {}
    void PlayLanding(int) const override {}
    void PlayTakeOff() const override {}
    void PlayStun() const override {}
};

const NoLevel kNoLevel;
// Set once at start-up, before the first world: the wiring of the rooms, not state of a world.
const PlayerLevel* provided = nullptr;

}  // namespace

TowerRider* PlayerLevel::CurrentRider() const {
    return CurrentPlayer();
}

const PlayerLevel& PlayerLevel::Get() {
    ZEL_ASSERT(provided, "no level provided: the game room registers it at start-up");
    return provided ? *provided : kNoLevel;
}

void PlayerLevel::Provide(const PlayerLevel& level) {
    provided = &level;
    TowerLevel::Provide(level);
}

}  // namespace zel
