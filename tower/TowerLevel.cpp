// The provided level, or one that has nothing to offer when the game room is not linked in.
#include "tower/TowerLevel.h"

#include "engine/core/Assert.h"

namespace zel {
namespace {

class NoLevel final : public TowerLevel {
public:
    Tower* CurrentTower() const override { return nullptr; }
    TowerRider* CurrentRider() const override { return nullptr; }
    void TowerBuilt(Tower&) const override {}
};

const NoLevel kNoLevel;
// Set once at start-up, before the first world: the wiring of the rooms, not state of a world.
const TowerLevel* provided = nullptr;

}  // namespace

const TowerLevel& TowerLevel::Get() {
    ZEL_ASSERT(provided, "no level provided: the game room registers it at start-up");
    return provided ? *provided : kNoLevel;
}

void TowerLevel::Provide(const TowerLevel& level) {
    provided = &level;
}

}  // namespace zel
