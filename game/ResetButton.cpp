// Wiping all stored progress and settings, then the first scene again.
#include "game/ResetButton.h"

#include "engine/platform/Prefs.h"
#include "engine/platform/SceneManager.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeRegistry.h"

namespace zel {

void ResetButton::AskToReset() {
    // With a panel set, this step only shows it; nothing is wiped until ResetScene is called.
    if (GameObject* panel = confirmPanel.get())
        panel->SetActive(true);
    else
        ResetScene();
}

void ResetButton::CancelReset() {
    if (GameObject* panel = confirmPanel.get()) panel->SetActive(false);
}

void ResetButton::ResetScene() {
    // Wiped before the load, so the new scene's components do not start from the old values.
    // Purchases and choices in the shop go too, leaving its free items.
    Prefs::DeleteAll();
    SceneManager::Get().LoadScene(0);
}

ZEL_COMPONENT(ResetButton) {
    r.Field("confirmPanel", &ResetButton::confirmPanel);
    r.Method("AskToReset", &ResetButton::AskToReset);
    r.Method("CancelReset", &ResetButton::CancelReset);
    r.Method("ResetScene", &ResetButton::ResetScene);
}

}  // namespace zel
