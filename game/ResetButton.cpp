// Wiping all stored progress and settings, then the first scene again.
#include "game/ResetButton.h"

#include "engine/platform/Prefs.h"
#include "engine/platform/SceneManager.h"
#include "engine/scene/TypeRegistry.h"

namespace zel {

void ResetButton::ResetScene() {
    Prefs::DeleteAll();
    SceneManager::Get().LoadScene(0);
}

ZEL_COMPONENT(ResetButton) {
    r.Method("ResetScene", &ResetButton::ResetScene);
}

}  // namespace zel
