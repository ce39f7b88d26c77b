// The demo ball: it bobs about its waterline, and once let go it floats back up and into the
// pool; while the pointer holds it, it stays where the drag puts it.
#include "water/FloatingBall.h"

#include <gtest/gtest.h>

#include "engine/scene/GameObject.h"
#include "support/HeadlessApp.h"
#include "water/DragController.h"

using namespace zel;

TEST(FloatingBall, FloatsBackToItsWaterlineUnlessHeld) {
    test::HeadlessApp app;
    GameObject* go = app.Create("Ball");
    go->transform().SetPosition({1, 0.1f, 1});
    auto* ball = go->AddComponent<FloatingBall>();
    ball->poolHalfSize = {3, 3};
    auto* drag = app.Create("Camera")->AddComponent<DragController>();
    drag->dragTarget = go;
    app.RunFor(1.0f);
    EXPECT_NEAR(go->transform().position().y, 0.1f, ball->bobHeight + 1e-4f) << "bobbing";

    drag->m_IsBeginDrag = true;
    go->transform().SetPosition({5, -1.5f, 0});  // dragged under, beyond the rim
    app.Step(1.0f / 60, 30);
    EXPECT_EQ(go->transform().position(), Vec3(5, -1.5f, 0)) << "held: left alone";

    drag->m_IsBeginDrag = false;
    app.RunFor(4.0f);
    const Vec3 p = go->transform().position();
    EXPECT_NEAR(p.y, 0.1f, ball->bobHeight + 0.01f) << "back at the waterline";
    EXPECT_NEAR(p.x, 3.0f, 0.01f) << "back inside the pool";
}
