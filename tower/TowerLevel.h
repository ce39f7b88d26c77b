// TowerLevel: the running level as the tower's parts see it: the tower being played and the
// character on it. The game room provides it once at start-up; the rooms under the game reach
// each other through it and never include the game's headers.
#pragma once

namespace zel {

class Tower;
class TowerRider;

class TowerLevel {
public:
    // Each is null while the scene has none (yet).
    virtual Tower* CurrentTower() const = 0;
    virtual TowerRider* CurrentRider() const = 0;
    // A tower has been built: the running level plays it from now on.
    virtual void TowerBuilt(Tower& tower) const = 0;

    // The provided level; before any is provided, one without a tower or a rider.
    static const TowerLevel& Get();
    static void Provide(const TowerLevel& level);

protected:
    ~TowerLevel() = default;
};

}  // namespace zel
