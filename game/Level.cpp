// Building a level from the templates of the stored level number, and restarting it.
#include "game/Level.h"

#include "engine/core/Log.h"
#include "engine/run/World.h"
#include "engine/scene/Template.h"
#include "engine/ui/Label.h"
#include "game/GameSceneCheck.h"
#include "game/LevelInfoUI.h"
#include "game/M_Level.h"
#include "game/M_Prefabs.h"
#include "game/RoomLinks.h"

namespace zel {

void Level::OnCreate() {
    if (M_Level* ml = M_Level::I()) ml->currentLevel = this;
}

void Level::Start() {
    BuildLevel();
}

int Level::TowerIndex(int levelNumber, int templateCount) {
    if (templateCount <= 0) return -1;
    int n = levelNumber < 0 ? 0 : levelNumber;
    if (n >= templateCount) n %= templateCount;
    return n;
}

void Level::BuildLevel() {
    M_Level* ml = M_Level::I();
    M_Prefabs* prefabs = M_Prefabs::I();
    if (!ml || !prefabs) return;
    if (prefabs->PlayerPrefabs.empty() || !prefabs->PlayerPrefabs[0] ||
        prefabs->TowerPrefabs.empty()) {
        Log::Error(
            "scene set-up: M_Prefabs needs a player template and at least one tower "
            "template");
        return;
    }
    int n = TowerIndex(ml->LevelNumber(), static_cast<int>(prefabs->TowerPrefabs.size()));
    const Template* tower = prefabs->TowerPrefabs[static_cast<size_t>(n)].get();
    if (!tower) {
        Log::Error("scene set-up: M_Prefabs.TowerPrefabs[" + std::to_string(n) + "] is empty");
        return;
    }

    // The player first: the new tower reads currentPlayer while it is being created.
    GameObject* playerGo = Instantiate(world(), *prefabs->PlayerPrefabs[0]);
    room::Set(currentPlayer, playerGo);
    standInPlayer_ = room::Get(currentPlayer) ? nullptr : playerGo;
    GameObject* towerGo = Instantiate(world(), *tower);
    room::Set(currentTower, towerGo);
    standInTower_ = room::Get(currentTower) ? nullptr : towerGo;

    if (!room::Get(currentCamera)) room::FindCamera(currentCamera, gameObject().scene());
    if (LevelInfoUI* info = room::InfoUIOf(ml->currentLevel->currentPlayer))
        if (Label* combo = info->comboText.get()) combo->SetEnabled(true);
}

void Level::RestartLevel() {
    M_Level* ml = M_Level::I();
    Level* current = ml ? ml->currentLevel.get() : this;
    if (LevelInfoUI* info = room::InfoUIOf(current->currentPlayer))
        if (Label* combo = info->comboText.get()) combo->SetText("");
    Scene& scene = gameObject().scene();
    scene.Destroy(room::ObjectOf(currentPlayer));
    scene.Destroy(room::ObjectOf(currentTower));
    scene.Destroy(standInPlayer_.get());
    scene.Destroy(standInTower_.get());
    room::Initialize(current->currentCamera);
    BuildLevel();
}

ZEL_COMPONENT(Level) {
    r.SceneCheck(CheckGameScene);
#if ZEL_HAS_CAMERA
    r.Field("currentCamera", &Level::currentCamera);
#endif
}

}  // namespace zel
