// The finish: a win zone on its top and nothing solid under it, so a character that does not win
// there falls on (into the game scene's fail zone).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TowerTestWorld.h"
#include "engine/physics/Collider.h"
#include "engine/physics/SphereCollider.h"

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
    EXPECT_LT(ball->transform().position().y, 5.0f) << "the platform holds nothing up";
    EXPECT_EQ(log->entered, (std::vector<std::string>{"WinZone"}));
}
