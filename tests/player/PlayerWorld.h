// A headless world with the level registry the character looks through and the real player
// template; the tower and the game controller are added by the tests that need them.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/physics/Rigidbody.h"
#include "engine/scene/ProjectSettings.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "game/Level.h"
#include "game/M_Game.h"
#include "game/M_Level.h"
#include "player/Player.h"
#include "support/HeadlessApp.h"
#include "tower/Tower.h"

namespace zel::test {

inline constexpr float kFrame = 1.0f / 60.0f;

class PlayerWorld {
public:
    PlayerWorld() {
        // The project's layers: resting springs sit on "Void", which nothing touches.
        std::string error;
        EXPECT_TRUE(ProjectSettings::LoadFile(app.world().ContentPath("project.json"),
                                              app.world().settings(), error))
            << error;
        app.Create("M_Level")->AddComponent<M_Level>();
        level = app.Create("Level")->AddComponent<Level>();
        // The level's own build needs the game scene's templates; these tests build by hand.
        level->SetEnabled(false);
    }

    std::shared_ptr<Template> TemplateFile(const std::string& path) {
        std::string error;
        auto t = app.world().assets().Load<Template>(path, error);
        EXPECT_TRUE(t) << error;
        return t;
    }
    std::shared_ptr<Template> TemplateFrom(const std::string& text, const std::string& name) {
        std::string error;
        auto t = Template::FromText(app.world(), text, name, error);
        EXPECT_TRUE(t) << error;
        return t;
    }

    // The real character, registered as the level's player and started (one frame) unless
    // the test still builds a tower for it to stand on.
    Player* AddPlayer(Vec3 position = {0, 10, 0}, bool start = true) {
        auto t = TemplateFile("templates/Player.json");
        GameObject* go = t ? Instantiate(app.world(), *t, position, Quat(1, 0, 0, 0)) : nullptr;
        player = go ? go->GetComponent<Player>() : nullptr;
        level->currentPlayer = player;
        if (start) app.Step(kFrame);
        return player;
    }

    // A tower of real trampolines from placements [height, angle]; the level's tower.
    Tower* AddTower(const std::string& placements) {
        auto t = TemplateFrom(R"({"name": "Tower", "components": [{"type": "Tower",
          "body": {"ref": "Column"}, "trampolinesParent": {"ref": "Parent"},
          "finishPrefab": "templates/Finish.json", "trampolinePrefab": "templates/Trampoline.json",
          "trampolineTransforms": )" +
                                  placements + R"(}],
          "children": [{"name": "Column", "transform": {"position": [0, 36, 0], "scale": [4, 12, 4]}},
                       {"name": "Parent", "transform": {"position": [0, 24, 0]}}]})",
                              "tower.json");
        GameObject* go = t ? Instantiate(app.world(), *t) : nullptr;
        level->currentTower = go ? go->GetComponent<Tower>() : nullptr;
        return level->currentTower.get();
    }

    // The game controller, so the fail and win zones can end the level.
    void AddGame() { app.Create("M_Game")->AddComponent<M_Game>(); }

    // A body part of the current character by path below its root.
    GameObject* Part(const std::string& path) const {
        Transform* t = player->transform().Find(path);
        return t ? &t->gameObject() : nullptr;
    }

    HeadlessApp app;
    Level* level = nullptr;
    Player* player = nullptr;
};

}  // namespace zel::test
