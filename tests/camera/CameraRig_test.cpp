// The camera rig: the follow's height, depth and glide, the look target's goal, the fog's ride,
// and the end moves against a restart. The rig's steps are called with a chosen frame time on a
// level whose player is held still (its own behaviour switched off), so every value is exact.
#include <gtest/gtest.h>

#include "camera/CameraFollow.h"
#include "camera/CameraParent.h"
#include "camera/CameraTarget.h"
#include "camera/DepthTexture.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "game/Level.h"
#include "game/M_Level.h"
#include "player/Player.h"
#include "support/Expect.h"
#include "support/HeadlessApp.h"

using namespace zel;
using zel::test::ExpectVec;

namespace {

class CameraRigTest : public ::testing::Test {
protected:
    test::HeadlessApp app;
    Level* level = nullptr;
    Player* player = nullptr;
    Rigidbody* body = nullptr;
    CameraParent* rig = nullptr;
    Camera* cam = nullptr;
    CameraFollow* follow = nullptr;
    CameraTarget* target = nullptr;
    GameObject* fog = nullptr;

    void SetUp() override {
        app.Create("M_Level")->AddComponent<M_Level>();
        level = app.Create("Level")->AddComponent<Level>();
        level->SetEnabled(false);  // no build from templates: the test places its own player
        GameObject* pgo = app.Create("Player");
        body = pgo->AddComponent<Rigidbody>();
        body->useGravity = false;
        player = pgo->AddComponent<Player>();
        player->SetEnabled(false);
        player->rb = body;
        level->currentPlayer = player;

        GameObject* root = app.Create("CameraRig");
        GameObject* camGo = app.Create("Main Camera", &root->transform());
        camGo->transform().SetPosition({0, 8.5f, -7.5f});
        camGo->transform().SetEulerAngles({38, 0, 0});
        cam = camGo->AddComponent<Camera>();
        GameObject* targetGo = app.Create("CameraTarget", &root->transform());
        targetGo->transform().SetPosition({0, 2.5f, 0});
        target = targetGo->AddComponent<CameraTarget>();
        fog = app.Create("Fog", &root->transform());
        follow = camGo->AddComponent<CameraFollow>();
        follow->lookTarget = target;
        follow->fogTransform = fog;
        rig = root->AddComponent<CameraParent>();
        rig->myCamera = cam;
        rig->cameraTarget = target;
        rig->fogTransform = fog;
        rig->losePosOffset = {0, 30, -52};
        rig->loseRotOffset = {8, 0, 0};
        rig->OnCreate();  // remember the pose now that the fields are set, as a load does
    }

    void SetDeltaTime(float dt) { app.world().time.deltaTime = dt; }
    void PlaceBody(float y, float vy) {
        body->transform().SetPosition({0, y, -3.1f});
        body->SetVelocity({0, vy, 0});
    }
};

TEST_F(CameraRigTest, HeightFollowsTheTakeOffSpeed) {
    follow->player = player;
    player->currentJumpVelocity = 16;
    PlaceBody(10, 0);
    SetDeltaTime(0.02f);
    follow->Move(1);
    EXPECT_FLOAT_EQ(follow->targetY, 12.5f);
}

TEST_F(CameraRigTest, DepthGrowsWithTheComboAndStepsBackForARagdoll) {
    struct Case {
        int combo;
        bool ragdoll;
        float depth;
    } cases[] = {{4, false, -7.5f}, {0, false, -6.0f}, {4, true, -10.0f}, {0, true, -10.0f}};
    follow->player = player;
    PlaceBody(10, 0);
    for (const Case& c : cases) {
        player->jumpComboCount = c.combo;
        player->isRagdoll = c.ragdoll;
        SetDeltaTime(0.4f);  // t1 reaches 1: the depth is the desired one at once
        follow->Move(1);
        EXPECT_FLOAT_EQ(follow->targetZ, c.depth)
            << "combo " << c.combo << " ragdoll " << c.ragdoll;
    }
}

TEST_F(CameraRigTest, GlideRatesAndTheirClamps) {
    follow->player = player;
    player->currentJumpVelocity = 16;
    PlaceBody(10, 0);
    // dt 0.02: the depth moves 5 % of the way, the camera 20 %.
    SetDeltaTime(0.02f);
    const Vec3 c0 = cam->transform().position();
    follow->Move(1);
    EXPECT_NEAR(follow->targetZ, -7.5f + (-6.0f + 7.5f) * 0.05f, 1e-5f);
    const Vec3 goal{0, 12.5f, follow->targetZ};
    ExpectVec(cam->transform().position(), c0 + (goal - c0) * 0.2f);
    // A tenth of a second or more: the camera stands on its goal after one frame.
    cam->transform().SetPosition({3, -4, 20});
    SetDeltaTime(0.1f);
    follow->Move(1);
    ExpectVec(cam->transform().position(), {0, 12.5f, follow->targetZ});
    SetDeltaTime(0.25f);
    follow->Move(1);
    ExpectVec(cam->transform().position(), {0, 12.5f, follow->targetZ});
    // The fog rides at the camera's height less the camera's own starting height.
    ExpectVec(fog->transform().localPosition(), {0, 12.5f - follow->heightOffset, 0});
}

TEST_F(CameraRigTest, LookTargetAimsAboveARisingPlayerAndBelowAFallingOne) {
    target->player = player;
    SetDeltaTime(1.0f / 3.0f);  // t = 1: the target reaches its goal in one step
    PlaceBody(10, 4);
    target->Move();
    ExpectVec(target->transform().position(), {0, 13, 0});
    PlaceBody(10, -10);
    target->Move();
    ExpectVec(target->transform().position(), {0, -6.5f, 0});
    PlaceBody(10, 30);  // rising fast: capped 3 above
    target->Move();
    ExpectVec(target->transform().position(), {0, 13, 0});
}

TEST_F(CameraRigTest, FollowFetchesANewPlayerFirstAndStopsWhenItIsDead) {
    player->currentJumpVelocity = 9;
    PlaceBody(20, 0);
    const Vec3 start = cam->transform().position();
    app.Step(0.02f);
    EXPECT_EQ(follow->player.get(), player);
    ExpectVec(cam->transform().position(), start);  // the first frame only fetched the player
    EXPECT_NE(target->transform().position().y, 2.5f) << "the look target glides at once";

    app.Step(0.02f);
    const Vec3 moved = cam->transform().position();
    EXPECT_GT(moved.y, start.y);
    // The camera turns toward the look target.
    const Vec3 toTarget = glm::normalize(target->transform().position() - moved);
    EXPECT_GT(glm::dot(cam->transform().Forward(), toTarget), 0.9f);

    player->isDead = true;
    const float targetY = target->transform().position().y;
    app.Step(0.02f);
    ExpectVec(cam->transform().position(), moved);
    EXPECT_NE(target->transform().position().y, targetY) << "the look target keeps gliding";
}

TEST_F(CameraRigTest, RestartStopsARunningMoveWhereItIsAndRestoresTheStartPose) {
    const Vec3 startPos = cam->transform().position();
    const Quat startRot = cam->transform().rotation();
    rig->LoseSequence();
    app.Step(0.02f, 30);  // 0.6 s of the 2 s move
    const Vec3 mid = cam->transform().position();
    EXPECT_GT(glm::distance(mid, startPos), 1.0f);
    EXPECT_LT(glm::distance(mid, rig->losePosOffset), glm::distance(startPos, rig->losePosOffset));

    target->transform().SetPosition({0, 40, 0});
    fog->transform().SetPosition({0, 30, 0});
    player->isDead = true;  // the follow stays out of it, as after a loss
    rig->Initialize();
    EXPECT_FALSE(rig->losePos.IsRunning());
    EXPECT_FALSE(rig->loseRot.IsRunning());
    ExpectVec(cam->transform().position(), startPos);
    EXPECT_GT(std::fabs(glm::dot(cam->transform().rotation(), startRot)), 0.99999f);
    ExpectVec(target->transform().position(), {0, 2.5f, 0});
    ExpectVec(fog->transform().position(), {0, -1.5f, 0});
    app.Step(0.02f, 10);
    ExpectVec(cam->transform().position(), startPos);  // nothing jumps on to the move's end
}

TEST_F(CameraRigTest, LoseMoveEndsOnItsPoseTheShortWayRound) {
    player->isDead = true;
    cam->transform().SetEulerAngles({10, 350, 0});
    rig->loseRotOffset = {8, 20, 0};
    rig->LoseSequence();
    app.Step(0.02f, 50);
    // Half-way the yaw has gone through 0, not back through 180.
    const float yaw = cam->transform().eulerAngles().y;
    EXPECT_TRUE(yaw > 350.0f || yaw < 20.0f) << yaw;
    app.Step(0.02f, 60);
    ExpectVec(cam->transform().position(), rig->losePosOffset);
    ExpectVec(cam->transform().eulerAngles(), {8, 20, 0}, 1e-2f);
}

TEST_F(CameraRigTest, DepthTextureSwitchesOnItsCamerasDepth) {
    auto* d = cam->gameObject().AddComponent<DepthTexture>();
    app.Step(0.02f);
    EXPECT_EQ(d->cam.get(), cam);
    EXPECT_EQ(cam->depthTextureMode, DepthTextureMode::Depth);
}

}  // namespace
