// Building a level from the templates of the stored level number, and restarting it.
#include "game/Level.h"

#include "camera/CameraParent.h"
#include "engine/core/Log.h"
#include "engine/run/World.h"
#include "engine/scene/Template.h"
#include "engine/ui/Label.h"
#include "game/GameSceneCheck.h"
#include "game/LevelInfoUI.h"
#include "game/LevelThemes.h"
#include "game/M_Audio.h"
#include "game/M_Game.h"
#include "game/M_Level.h"
#include "game/M_Prefabs.h"
#include "player/Player.h"
#include "player/PlayerLevel.h"
#include "tower/Tower.h"

namespace zel {

void Level::OnCreate() {
    if (M_Level* ml = M_Level::I()) ml->currentLevel = this;
}

void Level::Start() {
    BuildLevel();
}

Level* Level::Current() {
    M_Level* ml = M_Level::I();
    return ml ? ml->currentLevel.get() : nullptr;
}

Player* Level::CurrentPlayer() {
    Level* l = Current();
    return l ? l->currentPlayer.get() : nullptr;
}

Tower* Level::CurrentTower() {
    Level* l = Current();
    return l ? l->currentTower.get() : nullptr;
}

namespace {

// Stateless: every answer reads the current world's level and managers when it is asked.
class GameLevelLookups final : public PlayerLevel {
public:
    Tower* CurrentTower() const override { return Level::CurrentTower(); }
    void TowerBuilt(Tower& tower) const override {
        if (Level* level = Level::Current()) level->currentTower = &tower;
    }
    Player* CurrentPlayer() const override { return Level::CurrentPlayer(); }
    void PlayerBuilt(Player& player) const override {
        if (Level* level = Level::Current()) level->currentPlayer = &player;
    }
    void PlayerFinished() const override {
        if (M_Game* game = M_Game::I()) game->GameComplete();
    }
    void PlayerFailed() const override {
        if (M_Game* game = M_Game::I()) game->GameFail();
    }
    void PlayLanding(int comboCount) const override {
        if (M_Audio* audio = M_Audio::Find()) audio->PlayLanding(comboCount);
    }
    void PlayTakeOff() const override {
        if (M_Audio* audio = M_Audio::Find()) audio->PlayTakeOff();
    }
    void PlayStun() const override {
        if (M_Audio* audio = M_Audio::Find()) audio->PlayStun();
    }
};

const GameLevelLookups kLookups;

}  // namespace

const PlayerLevel& Level::Lookups() {
    return kLookups;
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
    currentPlayer = playerGo ? playerGo->GetComponent<Player>() : nullptr;
    GameObject* towerGo = Instantiate(world(), *tower);
    // Built: the template is read again when this level is built again, so levels played do
    // not pile up their templates.
    prefabs->TowerPrefabs[static_cast<size_t>(n)].Release();
    currentTower = towerGo ? towerGo->GetComponent<Tower>() : nullptr;
    if (Tower* t = currentTower.get())
        if (auto* themes = gameObject().scene().FindObjectOfType<LevelThemes>())
            themes->Apply(ml->LevelNumber(), *t);

    if (currentCamera == nullptr)
        currentCamera = gameObject().scene().FindObjectOfType<CameraParent>();
    Player* player = ml->currentLevel ? ml->currentLevel->currentPlayer.get() : nullptr;
    if (auto* info = player ? dynamic_cast<LevelInfoUI*>(player->levelInfoUI.get()) : nullptr)
        if (Label* combo = info->comboText.get()) combo->SetEnabled(true);
}

void Level::RestartLevel() {
    M_Level* ml = M_Level::I();
    Level* current = ml && ml->currentLevel ? ml->currentLevel.get() : this;
    Player* player = current->currentPlayer.get();
    if (auto* info = player ? dynamic_cast<LevelInfoUI*>(player->levelInfoUI.get()) : nullptr)
        if (Label* combo = info->comboText.get()) combo->SetText("");
    Scene& scene = gameObject().scene();
    if (Player* p = currentPlayer.get()) scene.Destroy(&p->gameObject());
    if (Tower* t = currentTower.get()) scene.Destroy(&t->gameObject());
    if (CameraParent* camera = current->currentCamera.get()) camera->Initialize();
    BuildLevel();
}

ZEL_COMPONENT(Level) {
    r.SceneCheck(CheckGameScene);
    r.Field("currentCamera", &Level::currentCamera);
}

}  // namespace zel
