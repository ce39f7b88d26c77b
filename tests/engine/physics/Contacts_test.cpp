// Trigger and collision events, layers, compounds, and callbacks that switch objects off.
#include <gtest/gtest.h>

#include "PhysicsScene.h"
#include "engine/core/Log.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/scene/Scene.h"

using namespace zel;
using test::kStep;

TEST(Contacts, SphereFallingThroughTriggerEntersOnceAndAgainAfterComingBack) {
    test::HeadlessApp app;
    GameObject* zone = test::MakeBox(app, "zone", {0, 0, 0}, {2, 0.5f, 2}, true);
    auto* zoneLog = zone->AddComponent<test::ContactLog>();
    Rigidbody* ball = test::MakeBall(app, "ball", {0, 3, 0}, 0.3f);
    auto* ballLog = ball->gameObject().AddComponent<test::ContactLog>();
    app.Step(kStep, 60);  // 1.2 s: well through and below
    ASSERT_LT(ball->transform().position().y, -1.0f);
    EXPECT_EQ(zoneLog->triggers, 1);
    EXPECT_EQ(ballLog->triggers, 1);
    EXPECT_EQ(zoneLog->others, std::vector<std::string>{"ball"});
    EXPECT_EQ(ballLog->others, std::vector<std::string>{"zone"});
    EXPECT_EQ(zoneLog->collisions + ballLog->collisions, 0);
    ball->transform().SetPosition({0, 3, 0});
    ball->SetVelocity({0, 0, 0});
    app.Step(kStep, 60);
    EXPECT_EQ(zoneLog->triggers, 2);
    EXPECT_EQ(ballLog->triggers, 2);
}

TEST(Contacts, FastBodyIsSeenByAThinTrigger) {
    test::HeadlessApp app;
    GameObject* zone = test::MakeBox(app, "zone", {0, 0, 0}, {4, 1, 4}, true);
    auto* log = zone->AddComponent<test::ContactLog>();
    Rigidbody* ball = test::MakeBall(app, "ball", {0, 5, 0}, 0.05f);
    ball->useGravity = false;
    ball->SetVelocity({0, -30, 0});
    app.Step(kStep, 30);
    ASSERT_LT(ball->transform().position().y, -5.0f);
    EXPECT_EQ(log->triggers, 1);
}

TEST(Contacts, TriggerOnATurningParentMovesWithIt) {
    test::HeadlessApp app;
    GameObject* tower = app.Create("tower");
    GameObject* zone = test::MakeBox(app, "zone", {5, 0, 0}, {1, 1, 1}, true, &tower->transform());
    auto* log = zone->AddComponent<test::ContactLog>();
    app.Step(kStep, 2);
    tower->transform().SetLocalEulerAngles({0, 90, 0});  // +x turns onto -z
    // One ball where the zone was, one where it is now.
    Rigidbody* stale = test::MakeBall(app, "stale", {5, 2, 0}, 0.3f);
    Rigidbody* fresh = test::MakeBall(app, "fresh", {0, 2, -5}, 0.3f);
    app.Step(kStep, 50);
    ASSERT_LT(stale->transform().position().y, -1.0f);
    ASSERT_LT(fresh->transform().position().y, -1.0f);
    EXPECT_EQ(log->others, std::vector<std::string>{"fresh"});
    Bounds b = zone->GetComponent<BoxCollider>()->bounds();
    EXPECT_NEAR(b.center.x, 0.0f, 1e-4f);
    EXPECT_NEAR(b.center.z, -5.0f, 1e-4f);
}

TEST(Contacts, LayerMatrixDecidesAndALayerChangeTakesEffectAtTheNextStep) {
    test::HeadlessApp app;
    ProjectSettings& s = app.world().settings();
    int voidLayer = s.LayerIndex("Void");
    ASSERT_GE(voidLayer, 0);
    s.SetLayersCollide(voidLayer, 0, false);
    GameObject* floor = test::MakeBox(app, "floor", {0, 0, 0}, {4, 1, 4});
    floor->SetLayer(voidLayer);
    Rigidbody* ball = test::MakeBall(app, "ball", {0, 2, 0}, 0.5f);
    app.Step(kStep, 50);
    EXPECT_LT(ball->transform().position().y, -1.0f);  // fell through
    floor->SetLayer(0);
    ball->transform().SetPosition({0, 2, 0});
    ball->SetVelocity({0, 0, 0});
    app.Step(kStep, 100);
    EXPECT_NEAR(ball->transform().position().y, 1.0f, 0.05f);  // rests on top
    // And back to "Void": the ball drops again.
    floor->SetLayer(voidLayer);
    app.Step(kStep, 30);
    EXPECT_LT(ball->transform().position().y, 0.0f);
}

TEST(Contacts, CollisionEnterFiresOnceForABodyComingToRest) {
    test::HeadlessApp app;
    GameObject* floor = test::MakeBox(app, "floor", {0, 0, 0}, {4, 1, 4});
    auto* floorLog = floor->AddComponent<test::ContactLog>();
    Rigidbody* ball = test::MakeBall(app, "ball", {0, 1.6f, 0}, 0.5f);
    auto* ballLog = ball->gameObject().AddComponent<test::ContactLog>();
    app.Step(kStep, 250);  // 5 s: lands, settles, sleeps
    EXPECT_NEAR(ball->transform().position().y, 1.0f, 0.05f);
    EXPECT_EQ(ballLog->collisions, 1);
    EXPECT_EQ(floorLog->collisions, 1);
    EXPECT_EQ(ballLog->last.collider, floor->GetComponent<BoxCollider>());
    EXPECT_EQ(ballLog->last.rigidbody, nullptr);
    EXPECT_EQ(floorLog->last.rigidbody, ball);
    ASSERT_GE(ballLog->last.contactCount, 1);
    EXPECT_NEAR(ballLog->last.contacts[0].normal.y, 1.0f, 1e-3f);  // floor pushes the ball up
    EXPECT_NEAR(floorLog->last.contacts[0].normal.y, -1.0f, 1e-3f);
    EXPECT_LT(floorLog->last.relativeVelocity.y, -2.0f);  // the ball came down at ~3 units/s
    // Asleep by now; taking the floor away wakes it.
    EXPECT_TRUE(ball->IsSleeping());
    floor->GetComponent<BoxCollider>()->SetEnabled(false);
    app.Step(kStep, 20);
    EXPECT_LT(ball->transform().position().y, 0.5f);
}

// A collider switched off from the start is made ahead of time; switched on later it stands
// where its object is by then, and one destroyed before it was ever on leaves nothing behind.
TEST(Contacts, ColliderSwitchedOffFromTheStartIsSolidWhereItIsWhenSwitchedOn) {
    test::HeadlessApp app;
    GameObject* floor = test::MakeBox(app, "floor", {0, 0, 0}, {4, 1, 4});
    floor->GetComponent<BoxCollider>()->SetEnabled(false);
    GameObject* never = test::MakeBox(app, "never", {0, -6, 0}, {4, 1, 4});
    never->GetComponent<BoxCollider>()->SetEnabled(false);
    test::MakeBox(app, "kept off", {0, -8, 0}, {4, 1, 4})
        ->GetComponent<BoxCollider>()
        ->SetEnabled(false);
    Rigidbody* ball = test::MakeBall(app, "ball", {0, 1.6f, 0}, 0.5f);
    app.Step(test::kStep, 5);
    app.scene().Destroy(never);
    floor->transform().SetPosition({0, -3, 0});
    floor->GetComponent<BoxCollider>()->SetEnabled(true);
    app.Step(test::kStep, 250);
    EXPECT_NEAR(ball->transform().position().y, -2.0f, 0.05f);
}

namespace {

// Switches the entering object off, from inside the callback.
struct SwitchOffOnEnter : Component {
    int count = 0;
    void OnTriggerEnter(Collider& other) override {
        ++count;
        other.gameObject().SetActive(false);
    }
};

struct DestroyOnCollision : Component {
    int count = 0;
    void OnCollisionEnter(Collision& c) override {
        ++count;
        gameObject().scene().Destroy(c.gameObject);
    }
};

}  // namespace

TEST(Contacts, CallbacksMaySwitchOffOrDestroyAndTheContactEnds) {
    test::HeadlessApp app;
    GameObject* zone = test::MakeBox(app, "zone", {0, 0, 0}, {3, 1, 3}, true);
    auto* switcher = zone->AddComponent<SwitchOffOnEnter>();
    // Two balls entering in the same step: the first callback switches off only its own ball.
    Rigidbody* a = test::MakeBall(app, "a", {-0.6f, 1.2f, 0}, 0.3f);
    Rigidbody* b = test::MakeBall(app, "b", {0.6f, 1.2f, 0}, 0.3f);
    app.Step(kStep, 30);
    EXPECT_EQ(switcher->count, 2);
    EXPECT_FALSE(a->gameObject().activeSelf());
    EXPECT_FALSE(b->gameObject().activeSelf());
    // Back on while still inside: the contact had ended, so it enters again.
    a->gameObject().SetActive(true);
    app.Step(kStep, 2);
    EXPECT_EQ(switcher->count, 3);

    GameObject* floor = test::MakeBox(app, "floor", {10, 0, 0}, {3, 1, 3});
    auto* destroyer = floor->AddComponent<DestroyOnCollision>();
    Rigidbody* c = test::MakeBall(app, "c", {10, 1.4f, 0}, 0.5f);
    Ref<GameObject> cRef(&c->gameObject());
    app.Step(kStep, 30);
    EXPECT_EQ(destroyer->count, 1);
    EXPECT_EQ(cRef, nullptr);
}

TEST(Contacts, CompoundChildReportsToItsOwnObjectAndToTheBody) {
    test::HeadlessApp app;
    GameObject* floor = test::MakeBox(app, "floor", {0, 0, 0}, {6, 1, 6});
    GameObject* root = app.Create("root");
    root->transform().SetPosition({0, 3, 0});
    auto* rb = root->AddComponent<Rigidbody>();
    auto* rootLog = root->AddComponent<test::ContactLog>();
    GameObject* foot =
        test::MakeBox(app, "foot", {1, -1, 0}, {0.5f, 0.5f, 0.5f}, false, &root->transform());
    auto* footLog = foot->AddComponent<test::ContactLog>();
    GameObject* head = app.Create("head", &root->transform());
    head->transform().SetLocalPosition({-1, 1, 0});
    head->AddComponent<CapsuleCollider>()->radius = 0.25f;
    app.Step(kStep, 80);
    EXPECT_EQ(foot->GetComponent<BoxCollider>()->attachedRigidbody(), rb);
    EXPECT_GE(footLog->collisions, 1);
    EXPECT_GE(rootLog->collisions, footLog->collisions);
    // The body rests on its foot and its head's capsule bottom, both moving with it.
    EXPECT_LT(root->transform().position().y, 2.0f);
    EXPECT_GT(root->transform().position().y, 0.5f);
    // Taken off the body, the foot stays behind as a static collider.
    foot->transform().SetParent(nullptr);
    app.Step(kStep);
    EXPECT_EQ(foot->GetComponent<BoxCollider>()->attachedRigidbody(), nullptr);
    (void)floor;
}

TEST(Contacts, ContinuousBodyIsSeenByATriggerItJumpsOverInOneStep) {
    for (bool continuous : {false, true}) {
        SCOPED_TRACE(continuous ? "continuous" : "discrete");
        test::HeadlessApp app;
        GameObject* zone = test::MakeBox(app, "zone", {0, 0.9f, 0}, {4, 0.1f, 4}, true);
        auto* log = zone->AddComponent<test::ContactLog>();
        Rigidbody* ball = test::MakeBall(app, "ball", {0, 5, 0}, 0.1f);
        ball->useGravity = false;
        if (continuous)
            ball->collisionDetectionMode = CollisionDetectionMode::ContinuousSpeculative;
        ball->SetVelocity({0, -60, 0});  // 1.2 units per step: no step lands inside the zone
        app.Step(kStep, 10);
        ASSERT_LT(ball->transform().position().y, -5.0f);
        EXPECT_EQ(log->triggers, continuous ? 1 : 0);
    }
}

TEST(Contacts, TurningStaticPlatformWakesAndCarriesWhatSleepsOnIt) {
    test::HeadlessApp app;
    GameObject* spinner = app.Create("spinner");
    test::MakeBox(app, "platform", {3, 0, 0}, {3, 0.2f, 3}, false, &spinner->transform());
    GameObject* crate = test::MakeBox(app, "crate", {3, 0.4f, 0}, Vec3(0.5f));
    auto* rb = crate->AddComponent<Rigidbody>();
    app.Step(kStep, 200);
    ASSERT_TRUE(rb->IsSleeping());
    for (int i = 0; i < 50; ++i) {
        spinner->transform().Rotate({0, 1, 0});
        app.Step(kStep);
    }
    Vec3 p = crate->transform().position();
    EXPECT_FALSE(rb->IsSleeping());
    EXPECT_LT(p.z, -1.0f);  // a 50° turn takes the crate round with it
    EXPECT_NEAR(glm::length(Vec2(p.x, p.z)), 3.0f, 0.3f);
    EXPECT_NEAR(p.y, 0.35f, 0.05f);
}

TEST(Contacts, TriggerSwitchedBackOnAroundASleepingBodyEntersAgain) {
    test::HeadlessApp app;
    test::MakeBox(app, "floor", {0, -0.5f, 0}, {6, 1, 6});
    GameObject* zone = test::MakeBox(app, "zone", {0, 1, 0}, {3, 2, 3}, true);
    auto* log = zone->AddComponent<test::ContactLog>();
    Rigidbody* crate = test::MakeBall(app, "crate", {0, 0.5f, 0}, 0.5f);
    app.Step(kStep, 200);
    ASSERT_TRUE(crate->IsSleeping());
    EXPECT_EQ(log->triggers, 1);
    for (int round = 0; round < 3; ++round) {
        zone->SetActive(false);
        app.Step(kStep, 2);
        zone->SetActive(true);
        app.Step(kStep, 2);
    }
    EXPECT_EQ(log->triggers, 4);
    EXPECT_TRUE(crate->IsSleeping());  // a trigger coming and going wakes nothing
}

// Bodies heaped at one spot would pair every one with every other: the pairs stop at the budget
// with one error, and the world goes on stepping. A heap under the budget is left alone.
TEST(Contacts, PairsBeyondTheBudgetAreRefusedWithOneError) {
    struct Case {
        int balls;
        bool over;
    };
    for (Case k : {Case{100, false}, Case{400, true}}) {
        SCOPED_TRACE(k.balls);
        test::HeadlessApp app;
        for (int i = 0; i < k.balls; ++i) test::MakeBall(app, "ball", {0, 0.001f * i, 0}, 0.3f);
        LogCapture log;
        app.Step(kStep, 10);
        PhysicsWorld& physics = app.world().Module<PhysicsWorld>();
        EXPECT_LE(physics.pairCount(), PhysicsWorld::kMaxPairs);
        EXPECT_EQ(log.Count(LogLevel::Error), k.over ? 1 : 0);
        if (k.over) {
            EXPECT_TRUE(log.Contains("more than 20000 pairs", LogLevel::Error));
        }
        EXPECT_EQ(physics.stepCount(), 10);
    }
}
