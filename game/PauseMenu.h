// PauseMenu: on the play screen. The pause button, Escape (Back on a phone) and the window
// losing its focus stop time for the simulation and the tweens and show a small panel that
// resumes or goes back to the main menu.
#pragma once

#include "engine/scene/Component.h"

namespace zel {

class PauseMenu : public Component {
public:
    static void Describe(TypeBuilder<PauseMenu>& r);
    // Shown while paused.
    Ref<GameObject> panel;

    bool isPaused() const { return paused_; }

    // While a level is running: time stops, the panel shows.
    void Pause();
    void Resume();
    // Leaves the level for the main menu with the same level ready again.
    void PauseToMainMenu();

    void Update() override;
    void OnDisable() override;

private:
    bool paused_ = false;
    float scaleBefore_ = 1.0f;
};

}  // namespace zel
