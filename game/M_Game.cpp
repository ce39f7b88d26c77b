// The game controller's operations: screens for each phase, the player and camera calls, the
// start and finish reports, and the screen-point queries.
#include "game/M_Game.h"

#include <climits>
#include <string>

#include "camera/CameraParent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Application.h"
#include "engine/render/Camera.h"
#include "engine/services/Services.h"
#include "game/GameSceneCheck.h"
#include "game/Level.h"
#include "game/M_Audio.h"
#include "game/M_Gold.h"
#include "game/M_Level.h"
#include "game/M_Menu.h"
#include "player/Player.h"

namespace zel {

using namespace menu_screen;

void M_Game::Created() {
    Application::SetTargetFrameRate(60);
}

void M_Game::Start() {
    GoToMainMenu();
}

void M_Game::GoToMainMenu() {
    if (M_Menu* menu = M_Menu::I())
        menu->ChooseScene(kMainMenu, kGold, kMenuExtras, kLevelBadge, kNone);
}

void M_Game::GameStart() {
    M_Level* ml = M_Level::I();
    Level* level = ml ? ml->currentLevel.get() : nullptr;
    if (!level) return;
    if (M_Menu* menu = M_Menu::I()) menu->ChooseScene(kInGame, kLevelBadge, kNone, kNone, kNone);
    if (Player* p = level->currentPlayer.get()) p->StartMoving();
    Services::publisherAnalytics().GameStarted(std::to_string(ml->LevelNumber()));
}

void M_Game::HandClose() {
    GameStart();
}

void M_Game::GameComplete() {
    if (M_Menu* menu = M_Menu::I()) menu->ChooseScene(kWon, kGold, kLevelBadge, kNone, kNone);
    M_Level* ml = M_Level::I();
    Level* level = ml ? ml->currentLevel.get() : nullptr;
    if (level) {
        if (Player* p = level->currentPlayer.get()) p->EndGame();
        if (CameraParent* c = level->currentCamera.get()) c->WinSequence();
    }
    if (M_Audio* audio = M_Audio::Find()) audio->PlayWin();
    // The stored number is still the level just won; it rises with GameNextLevel.
    if (ml)
        Services::publisherAnalytics().GameFinished(true, 0.0f, std::to_string(ml->LevelNumber()),
                                                    nullptr);
    // The win pays gold for the level and its best combo.
    Player* p = level ? level->currentPlayer.get() : nullptr;
    if (M_Gold* gold = M_Gold::I(); gold && ml && p)
        gold->EarnLevelGold(ml->LevelNumber(), p->bestComboCount);
}

void M_Game::GameFail() {
    if (M_Menu* menu = M_Menu::I()) menu->ChooseScene(kLost, kGold, kLevelBadge, kNone, kNone);
    if (Level* level = Level::Current()) {
        if (Player* p = level->currentPlayer.get()) p->EndGame();
        if (CameraParent* c = level->currentCamera.get()) c->LoseSequence();
    }
    if (M_Audio* audio = M_Audio::Find()) audio->PlayLose();
}

void M_Game::GameRetry() {
    if (Level* level = Level::Current()) level->RestartLevel();
    GoToMainMenu();
}

void M_Game::GameNextLevel() {
    M_Level* ml = M_Level::I();
    // A stored number at the top of the range (only an edited file holds one) stays there.
    if (ml) ml->SetLevelNumber(ml->LevelNumber() == INT_MAX ? INT_MAX : ml->LevelNumber() + 1);
    if (Level* level = ml ? ml->currentLevel.get() : nullptr) level->RestartLevel();
    GoToMainMenu();
}

Vec3 M_Game::GetWorldPos(Vec2 screenPos) const {
    Camera* cam = Camera::main();
    if (!cam) return Vec3{0.0f};
    Ray ray = cam->ScreenPointToRay(screenPos);
    // A ray parallel to the ground has no meeting point; its origin is the nearest answer.
    if (ray.direction.y == 0.0f) return ray.origin;
    float t = -ray.origin.y / ray.direction.y;
    return ray.origin + t * ray.direction;
}

GameObject* M_Game::PickObject(Vec2 screenPos) const {
    Camera* cam = Camera::main();
    if (!cam) return nullptr;
    Ray ray = cam->ScreenPointToRay(screenPos);
    RaycastHit hit;
    if (Physics::Raycast(world(), ray.origin, ray.direction, hit) && hit.collider)
        return &hit.collider->gameObject();
    RaycastHit2D hit2;
    if (Physics::GetRayIntersection(world(), ray.origin, ray.direction, hit2, 1000.0f) &&
        hit2.collider)
        return &hit2.collider->gameObject();
    return nullptr;
}

ZEL_COMPONENT(M_Game) {
    r.SceneCheck(CheckGameScene);
    r.Method("GameStart", &M_Game::GameStart);
    r.Method("HandClose", &M_Game::HandClose);
    r.Method("GameComplete", &M_Game::GameComplete);
    r.Method("GameFail", &M_Game::GameFail);
    r.Method("GameRetry", &M_Game::GameRetry);
    r.Method("GameNextLevel", &M_Game::GameNextLevel);
    r.Method("GoToMainMenu", &M_Game::GoToMainMenu);
}

}  // namespace zel
