// What reaches the simulation: the sampling camera's out-code test, the moves of disturbing
// objects (once per move, however many cameras render) and the queue's re-arming.
#include <gtest/gtest.h>

#include "WaterTestSupport.h"
#include "engine/physics/PrimitiveColliders.h"
#include "engine/render/Camera.h"
#include "engine/render/CommandBuffer.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderTestSupport.h"
#include "water/LiquidSampleCamera.h"
#include "water/LiquidSampleObject.h"
#include "water/LiquidSimulator.h"

using namespace zel;
using namespace zel::test;

namespace {

// Water of 8 × 8, 2 deep, at the origin.
class Disturbances : public ::testing::Test {
protected:
    void SetUp() override {
        GpuDisplay();
        sim = BuildWater(app, R"(, "liquidWidth": 8, "liquidLength": 8, "heightMapSize": 32)");
        app.Step();
        cam = sim->m_SampleCamera.get();
        ASSERT_TRUE(cam);
    }

    // Draws queued since the sampling camera last rendered (the re-armed list holds the depth
    // clear and the target first).
    int Queued() const { return static_cast<int>(cam->m_CommandBuffer->size()) - 2; }

    GameObject* Ball(const Vec3& at) {
        GameObject* go = CreatePrimitive(app.scene(), PrimitiveType::Sphere, "Ball");
        go->transform().SetPosition(at);
        go->AddComponent<LiquidSampleObject>();
        return go;
    }

    HeadlessApp app;
    LiquidSimulator* sim = nullptr;
    LiquidSampleCamera* cam = nullptr;
};

TEST_F(Disturbances, OutCodesOfBoxesAgainstTheSampledVolume) {
    const Camera& c = *cam->m_Camera;
    const Mat4 m = c.projectionMatrix() * c.worldToCameraMatrix();
    auto codes = [&](const Bounds& b) {
        int all = ~0, any = 0;
        for (int i = 0; i < 8; ++i) {
            const Vec3 e = b.Extents();
            const Vec4 p(b.center.x + ((i & 1) ? -e.x : e.x), b.center.y + ((i & 2) ? -e.y : e.y),
                         b.center.z + ((i & 4) ? -e.z : e.z), 1.0f);
            const int code = LiquidSampleCamera::ComputeOutCode(p, m);
            all &= code;
            any |= code;
        }
        return std::pair{all, any};
    };
    // Entirely below the depth: beyond the far plane at every corner.
    const Bounds deep{{0, -3, 0}, {1, 1, 1}};
    EXPECT_EQ(codes(deep), std::pair(32, 32));
    EXPECT_FALSE(LiquidSampleCamera::IsBoundsInCamera(deep, c));
    // Entirely above the surface: in front of the near plane (behind the camera).
    const Bounds above{{0, 1, 0}, {1, 1, 1}};
    EXPECT_EQ(codes(above), std::pair(16, 16));
    EXPECT_FALSE(LiquidSampleCamera::IsBoundsInCamera(above, c));
    // Outside the rectangle along x and along z.
    EXPECT_FALSE(LiquidSampleCamera::IsBoundsInCamera({{6, -1, 0}, {1, 1, 1}}, c));
    EXPECT_FALSE(LiquidSampleCamera::IsBoundsInCamera({{0, -1, -6}, {1, 1, 1}}, c));
    // Reaching in by a hair from above, from below and from the side.
    EXPECT_TRUE(LiquidSampleCamera::IsBoundsInCamera({{0, 0.499f, 0}, {1, 1, 1}}, c));
    EXPECT_TRUE(LiquidSampleCamera::IsBoundsInCamera({{0, -2.499f, 0}, {1, 1, 1}}, c));
    EXPECT_TRUE(LiquidSampleCamera::IsBoundsInCamera({{4.499f, -1, 0}, {1, 1, 1}}, c));
    // A box round the whole volume has no corner inside, yet no plane has them all.
    EXPECT_TRUE(LiquidSampleCamera::IsBoundsInCamera({{0, -1, 0}, {20, 20, 20}}, c));
    // Points on a plane count as inside.
    EXPECT_EQ(LiquidSampleCamera::ComputeOutCode({4, -2, 4, 1}, m), 0);
}

TEST_F(Disturbances, RenderersOutsideTheVolumeAreNotQueued) {
    GameObject* inside = CreatePrimitive(app.scene(), PrimitiveType::Sphere, "In");
    inside->transform().SetPosition({1, 0, 1});
    GameObject* below = CreatePrimitive(app.scene(), PrimitiveType::Sphere, "Deep");
    below->transform().SetPosition({1, -5, 1});
    LiquidSimulator::DrawObject(below->GetComponent<MeshRenderer>());
    LiquidSimulator::DrawObject(nullptr);
    EXPECT_EQ(Queued(), 0);
    LiquidSimulator::DrawObject(inside->GetComponent<MeshRenderer>());
    LiquidSimulator::DrawMesh(nullptr, Mat4(1.0f));
    EXPECT_EQ(Queued(), 1);
    // Meshes skip the test: the caller stamps where it wants.
    LiquidSimulator::DrawMesh(Primitives::Get(PrimitiveType::Sphere),
                              glm::translate(Mat4(1.0f), Vec3(0, 50, 0)));
    EXPECT_EQ(Queued(), 2);
    app.Step();
    EXPECT_EQ(Queued(), 0) << "the render consumed the draws and re-armed the list";
    const auto& cmds = cam->m_CommandBuffer->commands();
    EXPECT_EQ(cmds[0].op, CommandBuffer::Op::ClearTarget);
    EXPECT_TRUE(cmds[0].clearDepth);
    EXPECT_FALSE(cmds[0].clearColor);
    EXPECT_EQ(cmds[1].op, CommandBuffer::Op::SetTarget);
    EXPECT_EQ(cmds[1].target, cam->m_CurTexture);
}

TEST_F(Disturbances, AnObjectIsQueuedOncePerMoveHoweverManyCamerasRender) {
    for (const char* name : {"Left", "Right"}) {
        auto* c = app.Create(name)->AddComponent<Camera>();
        c->depth = 1;
        c->transform().SetPosition({0, 5, -10});
    }
    GameObject* ball = Ball({1, -0.2f, 1});
    app.Step();  // Start takes the first matrix
    app.Step();
    EXPECT_EQ(Queued(), 0) << "still";

    struct Case {
        Vec3 move;
        int queued;
    } cases[] = {
        {{0.001f, 0, 0}, 1},  // the translation column moves by 1e-3: squared 1e-6
        {{0, 0, 0}, 0},       // and it stays there
        {{4e-6f, 0, 0}, 0},   // squared 1.6e-11: below 1e-10, the same place
        {{0, 0.002f, 0}, 1},
    };
    for (const Case& c : cases) {
        ball->transform().SetPosition(ball->transform().position() + c.move);
        app.Step();
        EXPECT_EQ(Queued(), c.queued) << c.move.x << ", " << c.move.y;
    }
    // Turning changes the rotation columns only.
    ball->transform().SetRotation(math::Euler(0, 1, 0));
    app.Step();
    EXPECT_EQ(Queued(), 1);

    EXPECT_TRUE(LiquidSampleObject::SameMatrix(Mat4(1.0f), Mat4(1.0f)));
    Mat4 nudged(1.0f);
    nudged[1][1] += 1.1e-5f;  // squared just over 1e-10
    EXPECT_FALSE(LiquidSampleObject::SameMatrix(Mat4(1.0f), nudged));
    nudged[1][1] = 1.0f + 0.9e-5f;
    EXPECT_TRUE(LiquidSampleObject::SameMatrix(Mat4(1.0f), nudged));
}

TEST_F(Disturbances, AnObjectWithoutRendererOrDestroyedQueuesNothing) {
    GameObject* bare = app.Create("Bare");
    bare->AddComponent<LiquidSampleObject>();
    GameObject* ball = Ball({0, -0.2f, 0});
    app.Step();
    bare->transform().SetPosition({1, -0.5f, 1});
    app.scene().Destroy(ball);
    app.Step();
    app.Step();
    EXPECT_EQ(Queued(), 0);
}

}  // namespace
