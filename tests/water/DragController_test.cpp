// DragController through injected pointer input: swipes stamped on the water every held frame,
// picking up and dragging the target in both branches, and the orbit camera's controls.
#include "water/DragController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "WaterTestSupport.h"
#include "engine/input/Input.h"
#include "engine/physics/PrimitiveColliders.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/CommandBuffer.h"
#include "engine/render/Primitives.h"
#include "support/Expect.h"
#include "water/CameraController.h"
#include "water/LiquidSampleCamera.h"

using namespace zel;
using namespace zel::test;

namespace {

class Dragging : public ::testing::Test {
protected:
    void SetUp() override {
        // The water's object carries a thin slab at the surface for the pointer rays.
        sim = BuildWater(app, R"(, "liquidWidth": 10, "liquidLength": 10)", "[0, 0, 0]",
                         R"(, {"type": "BoxCollider", "center": [0, -0.05, 0],
                               "size": [10, 0.1, 10]})");
        target = CreatePrimitive(app.scene(), PrimitiveType::Cube, "Crate");
        target->transform().SetPosition({3, 0.5f, 2});
        GameObject* camGo = app.Create("Camera");
        camera = camGo->AddComponent<Camera>();
        drag = camGo->AddComponent<DragController>();
        drag->dragTarget = target;
        drag->simulator = sim;
        drag->swipeMesh = Primitives::Get(PrimitiveType::Sphere);
        drag->swipeSize = 0.6f;
        drag->height = 0;
        Place({0, 10, -10}, 45);
        app.Step();
        // The sampling camera stays off, so the stamps stay queued where the test reads them.
        sim->m_SampleCamera->m_Camera->SetEnabled(false);
    }

    void Place(const Vec3& at, float pitch) {
        camera->transform().SetPositionAndRotation(at, math::Euler(pitch, 0, 0));
    }
    Vec2 ScreenOf(const Vec3& p) const {
        const Vec3 s = camera->WorldToScreenPoint(p);
        return {s.x, s.y};
    }
    Vec2 Centre() const { return {Screen::width() * 0.5f, Screen::height() * 0.5f}; }
    Input& input() { return Input::Current(); }
    std::vector<const CommandBuffer::Command*> Stamps() const {
        std::vector<const CommandBuffer::Command*> out;
        for (const auto& c : sim->m_SampleCamera->m_CommandBuffer->commands())
            if (c.op == CommandBuffer::Op::DrawMesh) out.push_back(&c);
        return out;
    }

    HeadlessApp app;
    LiquidSimulator* sim = nullptr;
    GameObject* target = nullptr;
    Camera* camera = nullptr;
    DragController* drag = nullptr;
};

TEST_F(Dragging, HoldingOverTheWaterStampsEveryFrameWhereTheRayMeetsThePlane) {
    // From (0, 10, −10) along (0, −1, 1)/√2 the ray meets y = 0 at the origin.
    input().InjectPointerDown(Centre());
    app.Step(1.0f / 60, 30);
    const auto stamps = Stamps();
    ASSERT_EQ(stamps.size(), 30u) << "one stamp per held frame, also without moving";
    for (const auto* s : stamps) {
        EXPECT_EQ(s->mesh, drag->swipeMesh);
        ExpectVec(Vec3(s->matrix[3]), {0, 0, 0}, 1e-4f, "at the water plane under the ray");
        ExpectVec({s->matrix[0][0], s->matrix[1][1], s->matrix[2][2]}, Vec3(0.6f), 1e-6f,
                  "uniform scale, no turn");
        EXPECT_EQ(s->matrix[0][1], 0.0f);
    }
    input().InjectPointerUp(Centre());
    app.Step(1.0f / 60, 5);
    EXPECT_EQ(Stamps().size(), 30u) << "nothing once released";

    // Over something that is neither the water nor the target: nothing.
    drag->height = 0;
    input().InjectPointerDown({1, static_cast<float>(Screen::height() - 1)});  // the sky
    app.Step();
    EXPECT_EQ(Stamps().size(), 30u);
}

// However far the pointer jumps between frames, the stamps lie along the whole way, never more
// than a quarter of the stamp's size apart; a new press starts afresh where it lands.
TEST_F(Dragging, FastSwipesStampTheWholeWayAtAnyFrameRate) {
    struct Case {
        float perFrame;  // world units the pointer moves along the water each frame
        float frameTime;
    } cases[] = {{0.0f, 1.0f / 60},
                 {0.05f, 1.0f / 60},
                 {0.9f, 1.0f / 60},
                 {3.0f, 1.0f / 20},
                 {0.6f, 1.0f / 144}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.perFrame << " per frame");
        sim->m_SampleCamera->m_CommandBuffer->Clear();
        Vec3 at(-4, 0, -2);
        input().InjectPointerDown(ScreenOf(at));
        app.Step(c.frameTime);
        std::vector<Vec3> path{at};
        for (int f = 0; f < 3; ++f) {
            at += Vec3(c.perFrame, 0, c.perFrame * 0.5f);
            path.push_back(at);
            input().InjectPointerMove(ScreenOf(at));
            app.Step(c.frameTime);
        }
        input().InjectPointerUp(ScreenOf(at));
        app.Step(c.frameTime);
        const auto stamps = Stamps();
        ASSERT_FALSE(stamps.empty());
        ExpectVec(Vec3(stamps.front()->matrix[3]), path.front(), 2e-3f, "starts at the press");
        ExpectVec(Vec3(stamps.back()->matrix[3]), path.back(), 2e-3f, "ends under the pointer");
        const float length = glm::distance(path.front(), path.back());
        for (size_t i = 1; i < stamps.size(); ++i) {
            const Vec3 a(stamps[i - 1]->matrix[3]), b(stamps[i]->matrix[3]);
            EXPECT_LE(glm::distance(a, b), 0.25f * 0.6f + 1e-3f) << "gap after stamp " << i;
            // On the segment from the press to the pointer.
            const Vec3 d = glm::normalize(path.back() - path.front() + Vec3(1e-9f));
            if (length > 0) {
                EXPECT_LT(glm::length(glm::cross(b - path.front(), d)), 2e-3f);
            }
        }
        if (c.perFrame == 0.0f) {
            EXPECT_EQ(stamps.size(), 4u) << "one stamp a held frame";
        }
    }
    // A press elsewhere after the release does not join up with the last swipe.
    sim->m_SampleCamera->m_CommandBuffer->Clear();
    input().InjectPointerDown(ScreenOf({3, 0, -3}));
    app.Step();
    ASSERT_EQ(Stamps().size(), 1u);
    ExpectVec(Vec3(Stamps()[0]->matrix[3]), {3, 0, -3}, 2e-3f, "");
    // A jump across the pool in one frame costs a bounded number of stamps.
    EXPECT_EQ(DragController::SwipeStampCount(1e6f, 0.6f), 64);
    EXPECT_EQ(DragController::SwipeStampCount(0.0f, 0.6f), 1);
}

TEST_F(Dragging, NoStampsWhileDraggingAndStampsAgainAfterRelease) {
    Place({3, 10, -4}, 60);
    app.Step();
    input().InjectPointerDown(ScreenOf({3, 1, 2}));  // the crate's top face
    app.Step();
    EXPECT_TRUE(drag->m_IsBeginDrag);
    input().InjectPointerMove(ScreenOf({-1, 0, 0}));  // over the water
    app.Step(1.0f / 60, 10);
    EXPECT_TRUE(Stamps().empty()) << "no ray cast while dragging";
    EXPECT_LT(target->transform().position().x, 0.0f) << "the crate followed";
    input().InjectPointerUp(ScreenOf({-1, 0, 0}));
    app.Step();
    EXPECT_FALSE(drag->m_IsBeginDrag);
    input().InjectPointerDown(ScreenOf({2, 0, -3}));
    app.Step(1.0f / 60, 3);
    EXPECT_EQ(Stamps().size(), 3u);
}

TEST_F(Dragging, PlaneBranchKeepsTheGrabPointUnderThePointer) {
    Place({3, 10, -4}, 60);
    app.Step();
    ASSERT_GT(camera->transform().eulerAngles().x, 45.0f);
    const Vec3 grab(3.5f, 1, 2.2f);  // half a unit right of the crate's centre, on its top
    input().InjectPointerDown(ScreenOf(grab));
    app.Step();
    ASSERT_TRUE(drag->m_IsBeginDrag);
    ExpectVec(drag->m_Offset, {0.5f, 0.5f, 0.2f}, 1e-3f, "grab point minus the crate");
    EXPECT_NEAR(drag->m_DragWorldPlane.w, 1.0f, 1e-4f);
    EXPECT_EQ(target->transform().position(), Vec3(3, 0.5f, 2)) << "moves from the next frame";

    const Vec3 to(0.5f, 1, -1);  // a point at the grab height
    input().InjectPointerMove(ScreenOf(to));
    app.Step();
    ExpectVec(target->transform().position() + drag->m_Offset, to, 2e-3f,
              "the grab point sits under the pointer");
}

TEST_F(Dragging, ScreenBranchUpToFortyFiveDegreesKeepsTheDistanceInFront) {
    // Tilted 45 degrees: the test is strictly greater, so the screen-space branch. The read-back
    // of a set angle can land a float step either side, so take the nearest one reading 45 or
    // just under.
    float set = 45.0f;
    Place({3, 5, -3}, set);
    for (int i = 0; i < 256 && camera->transform().eulerAngles().x > 45.0f; ++i)
        Place({3, 5, -3}, set = std::nextafter(set, 0.0f));
    ASSERT_LE(camera->transform().eulerAngles().x, 45.0f);
    ASSERT_GT(camera->transform().eulerAngles().x, 44.9999f);
    app.Step();
    input().InjectPointerDown(ScreenOf({3, 1, 2}));
    app.Step();
    ASSERT_TRUE(drag->m_IsBeginDrag);
    const float depth =
        math::TransformPoint(camera->transform().worldToLocalMatrix(), Vec3(3, 0.5f, 2)).z;
    EXPECT_NEAR(drag->m_DragPlane, depth, 1e-4f);
    input().InjectPointerMove(ScreenOf({2, 1, 2}) + Vec2(0, 20));
    app.Step();
    const Vec3 moved = target->transform().position();
    EXPECT_NEAR(
        math::TransformPoint(camera->transform().worldToLocalMatrix(), moved + drag->m_Offset).z,
        depth, 1e-3f)
        << "the grab point stays at the target's distance in front of the camera";
    EXPECT_GT(std::fabs(moved.y + drag->m_Offset.y - 1.0f), 0.05f)
        << "and leaves the grab height, which the plane branch would keep";
}

TEST_F(Dragging, ACameraTiltedUpwardsReadsThreeFiftyAndUsesThePlane) {
    Place({3, 0.9f, -6}, -10);
    app.Step();
    EXPECT_NEAR(camera->transform().eulerAngles().x, 350.0f, 1e-3f);
    target->transform().SetPosition({3, 1.5f, 0});
    app.Step();
    input().InjectPointerDown(ScreenOf({3, 1.5f, -0.5f}));  // the crate's front face
    app.Step();
    ASSERT_TRUE(drag->m_IsBeginDrag);
    const float grabY = drag->m_DragWorldPlane.w;
    input().InjectPointerMove(ScreenOf({2.5f, grabY, 1.5f}));
    app.Step();
    EXPECT_NEAR(target->transform().position().y + drag->m_Offset.y, grabY, 1e-3f)
        << "the grab point stays on its horizontal plane";
}

TEST(DragPlane, RayPlaneIntersections) {
    Vec3 p;
    ASSERT_TRUE(DragController::IntersectPlane({0, 10, -10}, glm::normalize(Vec3(0, -1, 1)),
                                               {0, 1, 0, 0}, p));
    ExpectVec(p, {0, 0, 0}, 1e-5f, "down onto y = 0");
    ASSERT_TRUE(DragController::IntersectPlane({1, 2, 3}, {0, 1, 0}, {0, 1, 0, 5}, p));
    ExpectVec(p, {1, 5, 3}, 1e-6f, "up onto y = 5");
    // Parallel: no point, and the caller skips the frame.
    EXPECT_FALSE(DragController::IntersectPlane({0, 1, 0}, {1, 0, 0}, {0, 1, 0, 0}, p));
}

TEST(OrbitCamera, RightButtonTurnsWheelZoomsWithinLimits) {
    HeadlessApp app;
    auto* orbit = app.Create("Camera")->AddComponent<CameraController>();
    orbit->yaw = 0, orbit->pitch = 40, orbit->distance = 10;
    app.Step();
    ExpectVec(orbit->transform().position(), -(math::Euler(40, 0, 0) * math::kForward) * 10.0f,
              1e-4f, "on its orbit");

    Input& in = Input::Current();
    in.InjectPointerDown({100, 100}, 1);
    app.Step();
    in.InjectPointerMove({140, 80});
    app.Step();
    EXPECT_NEAR(orbit->yaw, 40 * orbit->orbitSpeed, 1e-4f);
    EXPECT_NEAR(orbit->pitch, 40 + 20 * orbit->orbitSpeed, 1e-4f) << "dragging down lifts it";
    in.InjectPointerUp({140, 80}, 1);
    // The left button does not orbit: it belongs to the swipes.
    in.InjectPointerDown({10, 10});
    in.InjectPointerMove({300, 300});
    app.Step();
    EXPECT_NEAR(orbit->yaw, 40 * orbit->orbitSpeed, 1e-4f);
    in.InjectPointerUp({300, 300});

    in.InjectScroll({0, 3});
    app.Step();
    EXPECT_NEAR(orbit->distance, 7.0f, 1e-5f);
    in.InjectScroll({0, 100});
    app.Step();
    EXPECT_EQ(orbit->distance, orbit->minDistance);
    EXPECT_NEAR(glm::length(orbit->transform().position()), orbit->minDistance, 1e-3f);
}

}  // namespace
