// The finish: a win zone on its top and nothing solid under it, so a character that does not win
// there falls on into the ground below the tower, where the level is lost.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TowerTestWorld.h"
#include "engine/physics/Collider.h"
#include "engine/physics/SphereCollider.h"
#include "player/WinCollider.h"

using namespace zel;

namespace {

struct TriggerLog : Component {
    std::vector<std::string> entered;
    void OnTriggerEnter(Collider& other) override { entered.push_back(other.gameObject().name); }
};

}  // namespace

TEST(Finish, ABodyThatDoesNotWinFallsOnThroughThePlatform) {
    test::TowerTestWorld w;
    GameObject* finish = Instantiate(w.app.world(), *w.TemplateFile("templates/Finish.json"),
                                     {0, 10, 0}, Quat(1, 0, 0, 0));
    ASSERT_TRUE(finish);
    GameObject* ball = w.app.Create("Ball");
    ball->transform().SetPosition({0.5f, 14, -3.1f});
    ball->AddComponent<SphereCollider>()->radius = 0.3f;
    auto* body = ball->AddComponent<Rigidbody>();
    body->collisionDetectionMode = CollisionDetectionMode::ContinuousSpeculative;
    auto* log = ball->AddComponent<TriggerLog>();
    w.app.RunFor(2.0f, 0.02f);
    EXPECT_LT(ball->transform().position().y, 5.0f) << "neither platform nor ground holds it";
    EXPECT_EQ(log->entered, (std::vector<std::string>{"WinZone", "GroundZone"}))
        << "through the win zone into the ground's, a little below the platform";
}

// The finish turns with the tower, its end point does not: a win after any turn ends in front of
// the column, on the camera's side (−z), where the win camera looks.
TEST(Finish, TheWinGlideEndsInFrontOfTheColumnWhateverTheTowerTurn) {
    for (float turn : {0.0f, 90.0f, 200.0f, -135.0f}) {
        SCOPED_TRACE(turn);
        test::TowerTestWorld w;
        Player* p = w.AddIdlePlayer({0, 30, -3.1f});
        Tower* tower = w.BuildTower(R"([[8, 180]])");
        ASSERT_TRUE(tower && tower->finishGO);
        tower->transform().SetRotation(math::Euler(0, turn, 0));
        w.app.RunFor(0.1f, 0.02f);
        auto* zone = tower->finishGO->GetComponentInChildren<WinCollider>();
        ASSERT_TRUE(zone && zone->endPoint);
        const Vec3 finish = tower->finishGO->transform().position();
        p->isMove = true;
        zone->OnTriggerEnter(*p->gameObject().AddComponent<SphereCollider>());
        ASSERT_TRUE(zone->isGameEnded);
        w.app.RunFor(1.1f, 0.02f);
        const Vec3 end = p->transform().position();
        EXPECT_NEAR(glm::length(end - zone->endPoint->transform().position()), 0.0f, 1e-3f);
        EXPECT_NEAR(end.x, 0.0f, 1e-3f);
        EXPECT_NEAR(end.y, finish.y, 1e-3f);
        EXPECT_LT(end.z, -3.0f) << "clear of the column (radius 2) on the camera's side";
    }
}
