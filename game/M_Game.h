// M_Game: the game-flow controller. Turns the events of a level (start, win, loss, retry, next
// level) into screen changes, level restarts and calls on the player, the camera rig and the
// analytics services. It keeps no state of its own.
#pragma once

#include "engine/core/Math.h"
#include "game/Manager.h"

namespace zel {

class M_Game : public Manager<M_Game, ManagerStore::OnCreate> {
public:
    static void Describe(TypeBuilder<M_Game>& r);
    void Start() override;

    // Bound to the start button (and the tutorial hand): the play screens, the player released.
    void GameStart();
    void HandClose();
    // Called by the win and fail zones.
    void GameComplete();
    void GameFail();
    // Bound to the retry and next-level buttons; both end on the main menu screens.
    void GameRetry();
    void GameNextLevel();
    void GoToMainMenu();

    // The point where the main camera's ray through `screenPos` (pixels) meets the plane y = 0.
    Vec3 GetWorldPos(Vec2 screenPos) const;
    // The object under `screenPos`: a 3D hit at any distance first, else a 2D collider within
    // 1000 units along the ray; null when neither.
    GameObject* PickObject(Vec2 screenPos) const;

protected:
    void Created() override;
};

}  // namespace zel
