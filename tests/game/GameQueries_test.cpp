// Screen points to the ground plane and to the object under them.
#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "game/M_Game.h"
#include "support/HeadlessApp.h"

using namespace zel;

namespace {

// The camera stands 10 above and 10 behind the origin and looks down at 45 degrees, so the ray
// through the screen centre falls as fast as it advances and passes through the origin. Every
// collider is placed on that ray.
class QueryTest : public ::testing::Test {
protected:
    void SetUp() override {
        Screen::SetSize(540, 960);
        GameObject* cam = app.Create("Main Camera");
        cam->tag = "MainCamera";
        cam->AddComponent<Camera>();
        cam->transform().SetPosition({0, 10, -10});
        cam->transform().SetEulerAngles({45, 0, 0});
        game = app.Create("M_Game")->AddComponent<M_Game>();
    }
    GameObject* Box(const char* name, Vec3 at) {
        GameObject* b = app.Create(name);
        b->transform().SetPosition(at);
        b->AddComponent<BoxCollider>();
        return b;
    }
    GameObject* Flat(const char* name, Vec3 at) {
        GameObject* b = app.Create(name);
        b->transform().SetPosition(at);
        b->AddComponent<BoxCollider2D>()->size = {4, 4};
        return b;
    }
    test::HeadlessApp app;
    M_Game* game = nullptr;
    // Half of the 540 by 960 screen set in SetUp; the two must change together.
    const Vec2 kCentre{270, 480};
};

}  // namespace

TEST_F(QueryTest, TheScreenCentreMeetsTheGroundWhereTheCameraLooks) {
    Vec3 p = game->GetWorldPos(kCentre);
    EXPECT_NEAR(p.x, 0, 1e-3f);
    EXPECT_NEAR(p.y, 0, 1e-3f);
    EXPECT_NEAR(p.z, 0, 1e-2f);
}

TEST_F(QueryTest, PickingPrefersASolidHitAtAnyDistanceToAFlatOne) {
    // Along the centre ray (down 45 degrees through the origin): a flat collider near by, a
    // box much farther on.
    GameObject* flat = Flat("flat", {0, 5, -5});
    EXPECT_EQ(game->PickObject(kCentre), flat);
    // 2010 down and 2010 ahead of the camera, about 2843 units along the ray. The thousand-unit
    // reach of flat colliders therefore does not hold for solid ones.
    GameObject* box = Box("box", {0, -2000, 2000});
    app.Step();
    EXPECT_EQ(game->PickObject(kCentre), box);
}

TEST_F(QueryTest, AFlatColliderBeyondAThousandUnitsIsNotPicked) {
    Flat("far", {0, -800, 800});  // about 1145 units along the ray
    EXPECT_EQ(game->PickObject(kCentre), nullptr);
    // The far collider stays in the scene, so this also shows that it does not get in the way of
    // one within reach.
    GameObject* near = Flat("near", {0, -600, 600});  // about 860
    EXPECT_EQ(game->PickObject(kCentre), near);
}
