// Pausing the running level.
#include "game/PauseMenu.h"

#include "engine/input/Input.h"
#include "engine/run/World.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SetupCheck.h"
#include "engine/scene/TypeRegistry.h"
#include "game/Level.h"
#include "game/M_Game.h"
#include "player/Player.h"

namespace zel {

namespace {
// A level runs from the start button until its win or loss.
bool LevelRunning() {
    Player* p = Level::CurrentPlayer();
    return p && p->isMove && !p->isDead;
}
}  // namespace

void PauseMenu::Pause() {
    if (paused_ || !LevelRunning()) return;
    paused_ = true;
    scaleBefore_ = world().time.timeScale;
    world().time.timeScale = 0.0f;
    if (Require(*this, panel, "panel")) panel->SetActive(true);
}

void PauseMenu::Resume() {
    if (!paused_) return;
    paused_ = false;
    world().time.timeScale = scaleBefore_;
    if (Require(*this, panel, "panel")) panel->SetActive(false);
}

void PauseMenu::PauseToMainMenu() {
    Resume();
    if (M_Game* game = M_Game::I()) game->GameRetry();
}

void PauseMenu::Update() {
    const Input& input = world().Module<Input>();
    const bool back = input.GetKeyDown(key::kEscape) || input.GetKeyDown(key::kBack);
    if (paused_) {
        if (back) Resume();
    } else if (back || input.focusLost()) {
        Pause();
    }
}

void PauseMenu::OnDisable() {
    // The play screen going away (a win, a loss, the main menu) never leaves time stopped.
    Resume();
}

ZEL_COMPONENT(PauseMenu) {
    r.Field("panel", &PauseMenu::panel);
    r.Method("Pause", &PauseMenu::Pause);
    r.Method("Resume", &PauseMenu::Resume);
    r.Method("PauseToMainMenu", &PauseMenu::PauseToMainMenu);
}

}  // namespace zel
