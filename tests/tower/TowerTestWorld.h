// A headless world with the level registry the tower's components look through, a player whose
// flags a test sets by hand, and builders for small towers.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/physics/Rigidbody.h"
#include "engine/scene/Template.h"
#include "game/Level.h"
#include "game/M_Level.h"
#include "player/Player.h"
#include "support/HeadlessApp.h"
#include "tower/Tower.h"
#include "tower/Trampoline.h"

namespace zel::test {

class TowerTestWorld {
public:
    TowerTestWorld() {
        app.Create("M_Level")->AddComponent<M_Level>();
        GameObject* lv = app.Create("Level");
        level = lv->AddComponent<Level>();
        // The level's own build needs the game scene's templates; these tests build by hand.
        level->SetEnabled(false);
    }

    // A player that only carries state: its own frame work stays off, so the flags are what
    // the test sets. Its body is a free rigid body at `position`.
    Player* AddIdlePlayer(Vec3 position = {0, 0, -3}) {
        GameObject* go = app.Create("Player");
        go->transform().SetPosition(position);
        Rigidbody* body = go->AddComponent<Rigidbody>();
        body->useGravity = false;
        Player* p = go->AddComponent<Player>();
        p->SetEnabled(false);
        p->rb = body;
        level->currentPlayer = p;
        return p;
    }

    std::shared_ptr<Template> TemplateFrom(const std::string& text, const std::string& name) {
        std::string error;
        auto t = Template::FromText(app.world(), text, name, error);
        EXPECT_TRUE(t) << error;
        return t;
    }
    std::shared_ptr<Template> TemplateFile(const std::string& path) {
        std::string error;
        auto t = app.world().assets().Load<Template>(path, error);
        EXPECT_TRUE(t) << error;
        return t;
    }
    // A build-mode tower of the game's own trampoline, obstacle and finish templates, its column
    // scaled by `scale` with its foot (where the finish goes) at the parent's height.
    static std::string TowerText(const std::string& trampolines, const std::string& obstacles,
                                 const std::string& scale) {
        return R"({"name": "T", "components": [{"type": "Tower", "body": {"ref": "Column"},
          "trampolinesParent": {"ref": "Parent"}, "finishPrefab": "templates/Finish.json",
          "trampolinePrefab": "templates/Trampoline.json",
          "obstaclePrefab": "templates/Obstacle.json", "trampolineTransforms": )" +
               trampolines + R"(, "obstacleTransforms": )" + obstacles + R"(}],
          "children": [
            {"name": "Column", "transform": {"position": [0, 30, 0], "scale": )" +
               scale + R"(},
             "components": [{"type": "MeshFilter", "mesh": "procedural:towerColumn"},
                            {"type": "MeshRenderer", "material": "materials/vertexColor.json"}]},
            {"name": "Parent", "transform": {"position": [0, 20, 0]}}]})";
    }
    Tower* BuildTower(const std::string& trampolines, const std::string& obstacles = "[]",
                      const std::string& scale = "[4, 10, 4]") {
        auto t = TemplateFrom(TowerText(trampolines, obstacles, scale), "tower.json");
        return t ? Build(*t) : nullptr;
    }
    Tower* Build(const Template& t) {
        GameObject* go = Instantiate(app.world(), t);
        return go ? go->GetComponent<Tower>() : nullptr;
    }

    HeadlessApp app;
    Level* level = nullptr;
};

}  // namespace zel::test
