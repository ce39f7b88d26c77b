// The planar reflection: the mirror and oblique matrices, the pass guard shared by every
// surface, the texture's life across disable / enable, and on the GPU what the mirrored view
// shows of the scene above and below the water.
#include "water/ReflectCamera.h"

#include <gtest/gtest.h>

#include <vector>

#include "../engine/render/RenderTestSupport.h"
#include "engine/physics/PrimitiveColliders.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderModule.h"
#include "engine/scene/Scene.h"
#include "support/Expect.h"

using namespace zel;
using namespace zel::test;

namespace {

TEST(ReflectionMatrix, MirrorsPointsInThePlane) {
    struct Case {
        Vec4 plane;
        Vec3 point, mirrored;
    };
    const float s = 1.0f / std::sqrt(2.0f);
    for (const Case& c : {
             Case{{0, 1, 0, 0}, {0, 5, -10}, {0, -5, -10}},  // a camera over the surface
             Case{{0, 1, 0, -2}, {1, 5, 3}, {1, -1, 3}},     // surface at height 2
             Case{{0, 1, 0, -2}, {4, 2, -7}, {4, 2, -7}},    // on the plane: stays
             Case{{s, s, 0, 0}, {1, 1, 0}, {-1, -1, 0}},     // a tilted plane through 0
         }) {
        Mat4 r(0.0f);
        ReflectCamera::CalculateReflectionMatrix(r, c.plane);
        ExpectVec(math::TransformPoint(r, c.point), c.mirrored, 1e-5f, "mirrored point");
        // Mirroring twice is no change.
        ExpectVec(math::TransformPoint(r * r, c.point), c.point, 1e-5f, "mirrored twice");
    }
}

TEST(ReflectionMatrix, SignExt) {
    EXPECT_EQ(ReflectCamera::SignExt(0.0f), 0.0f);
    EXPECT_EQ(ReflectCamera::SignExt(-0.0f), 0.0f);
    EXPECT_EQ(ReflectCamera::SignExt(-0.5f), -1.0f);
    EXPECT_EQ(ReflectCamera::SignExt(3.0f), 1.0f);
}

// A mirrored camera as the reflection pass makes one: under the water at (0, -3, -8), looking a
// little up; the clip plane is the water at height 0, facing away from it.
class Oblique : public ::testing::Test {
protected:
    void SetUp() override {
        GameObject* go = app.Create("Main");
        go->transform().SetPosition({0, -3, -8});
        go->transform().SetEulerAngles({-15, 0, 0});
        cam = go->AddComponent<Camera>();
        cam->SetAspect(1.0f);
        cam->nearClipPlane = 0.3f;
        cam->farClipPlane = 50.0f;
        rc = app.Create("probe")->AddComponent<ReflectCamera>();
    }
    Vec4 Clip(const Mat4& p, const Vec3& world) {
        return p * cam->worldToCameraMatrix() * Vec4(world, 1.0f);
    }
    HeadlessApp app;
    Camera* cam = nullptr;
    ReflectCamera* rc = nullptr;
};

TEST_F(Oblique, CameraSpacePlaneGoesThroughThePointWithTheNormal) {
    Vec4 plane = rc->CameraSpacePlane(cam, {0, 0, 0}, {0, 1, 0}, 1.0f);
    Mat4 v = cam->worldToCameraMatrix();
    for (Vec3 p : {Vec3(0, 0, 0), Vec3(3, 0, 5), Vec3(-2, 0, 20)})
        EXPECT_NEAR(glm::dot(plane, v * Vec4(p, 1)), 0.0f, 1e-4f) << "on the plane";
    EXPECT_NEAR(glm::dot(plane, v * Vec4(1, 2, 3, 1)), 2.0f, 1e-4f) << "2 above it";
    Vec4 flipped = rc->CameraSpacePlane(cam, {0, 0, 0}, {0, 1, 0}, -1.0f);
    EXPECT_NEAR(glm::dot(flipped, v * Vec4(1, 2, 3, 1)), -2.0f, 1e-4f) << "side sign";
}

TEST_F(Oblique, NearPlaneBecomesTheClipPlaneAndTheFarPlaneStillBounds) {
    Mat4 p = cam->projectionMatrix();
    ReflectCamera::CalculateObliqueMatrix(p, rc->CameraSpacePlane(cam, {0, 0, 0}, {0, 1, 0}, 1));
    // Points of the water plane in view lie on the near plane: clip z = −w.
    for (Vec3 q : {Vec3(0, 0, 4), Vec3(2, 0, 10), Vec3(-3, 0, 25)}) {
        Vec4 c = Clip(p, q);
        EXPECT_NEAR(c.z / c.w, -1.0f, 1e-4f) << q.x << "," << q.z;
    }
    // Above the plane and in view: inside; between the camera and the plane: clipped.
    for (Vec3 q : {Vec3(0, 1, 4), Vec3(1, 0.5f, 15)}) {
        Vec4 c = Clip(p, q);
        EXPECT_GT(c.z, -c.w);
        EXPECT_LT(c.z, c.w);
    }
    Vec4 below = Clip(p, {0, -1, 6});
    EXPECT_LT(below.z, -below.w);
    // The far plane keeps the far corner opposite the clip plane (here the top of the far
    // rectangle, as the plane's x is 0) and still cuts what lies beyond it.
    Vec4 qh = glm::inverse(cam->projectionMatrix() * cam->worldToCameraMatrix()) * Vec4(0, 1, 1, 1);
    Vec3 q = Vec3(qh) / qh.w, eye = cam->transform().position();
    Vec4 atQ = Clip(p, q);
    EXPECT_NEAR(atQ.z / atQ.w, 1.0f, 1e-3f);
    Vec4 within = Clip(p, eye + (q - eye) * 0.9f), beyond = Clip(p, eye + (q - eye) * 1.1f);
    EXPECT_LT(within.z, within.w);
    EXPECT_GT(beyond.z, beyond.w);
    // x, y and w are those of the ordinary projection.
    Vec4 plain = cam->projectionMatrix() * cam->worldToCameraMatrix() * Vec4(1, 2, 3, 1);
    Vec4 bent = Clip(p, {1, 2, 3});
    EXPECT_FLOAT_EQ(plain.x, bent.x);
    EXPECT_FLOAT_EQ(plain.w, bent.w);
}

// Surfaces with a ReflectCamera seen by a camera, counted by what renders in a frame.
class ReflectionPass : public ::testing::Test {
protected:
    void SetUp() override {
        GameObject* go = app.Create("Main");
        go->transform().SetPosition({0, 4, -8});
        go->transform().SetEulerAngles({25, 0, 0});
        main = go->AddComponent<Camera>();
        hook = app.world().Module<RenderModule>().AddCameraRenderedHook(
            [this](Camera& c) { rendered.push_back(c.gameObject().name); });
    }
    void TearDown() override { app.world().Module<RenderModule>().RemoveCameraRenderedHook(hook); }
    ReflectCamera* Surface(const char* name, const Vec3& at) {
        GameObject* s = CreatePrimitive(app.scene(), PrimitiveType::Plane, name);
        s->transform().SetPosition(at);
        s->transform().SetLocalScale({0.3f, 1, 0.3f});
        s->SetLayer(4);
        s->GetComponent<MeshRenderer>()->SetSharedMaterial(
            std::make_shared<Material>("Unlit/Color"));
        return s->AddComponent<ReflectCamera>();
    }
    int ReflectCameraObjects() {
        int n = 0;
        for (const auto& o : app.scene().objects()) n += o->name == "ReflectCamera";
        return n;
    }
    HeadlessApp app;
    Camera* main = nullptr;
    int hook = 0;
    std::vector<std::string> rendered;
};

TEST_F(ReflectionPass, ASecondSurfaceDoesNotReflectWhileTheFirstRenders) {
    ReflectCamera* a = Surface("A", {-1.5f, 0, 0});
    ReflectCamera* b = Surface("B", {1.5f, 0.5f, 0});  // above A: in A's mirror image
    app.Step();
    // Each mirror once, each outside the other's pass, then the main camera.
    EXPECT_EQ(rendered, (std::vector<std::string>{"ReflectCamera", "ReflectCamera", "Main"}));
    EXPECT_FALSE(ReflectCamera::m_IsRendering);
    ASSERT_TRUE(a->m_Camera && b->m_Camera);
    EXPECT_NE(a->m_Camera.get(), b->m_Camera.get());
    EXPECT_EQ(main->depthTextureMode, DepthTextureMode::Depth);
    EXPECT_EQ(a->m_Camera->depthTextureMode, DepthTextureMode::None);
    EXPECT_FALSE(a->m_Camera->enabled());
    EXPECT_TRUE(a->m_Camera->hideInHierarchy);
    EXPECT_EQ(a->m_Camera->cullingMask, ~(1u << 4));
    EXPECT_EQ(a->m_Camera->targetTexture(), a->m_ReflectTex);
    EXPECT_FALSE(Graphics::invertCulling());
    // The mirrored camera went back to the main camera's place after its render.
    ExpectVec(a->m_Camera->transform().position(), main->transform().position(), 1e-5f,
              "moved back");
}

TEST_F(ReflectionPass, DisableDestroysTheTextureAndTheNextPassMakesItUnderTheSameName) {
    ReflectCamera* s = Surface("Water", {0, 0, 0});
    app.Step();
    ASSERT_TRUE(s->m_ReflectTex);
    const std::string name = s->m_ReflectTex->name;
    EXPECT_EQ(name, "__MirrorReflection" + std::to_string(s->instanceId()));
    EXPECT_EQ(s->m_ReflectTex->width(), ReflectCamera::ReflectionSize(Camera::main(), 512).x);
    EXPECT_EQ(s->m_ReflectTex->depth(), 16);
    Material* mat = s->GetComponent<MeshRenderer>()->sharedMaterial().get();
    EXPECT_EQ(mat->GetTexture("_LiquidReflectMap"), s->m_ReflectTex);
    Camera* mirror = s->m_Camera.get();

    s->SetEnabled(false);
    EXPECT_FALSE(s->m_ReflectTex);
    app.Step();
    EXPECT_FALSE(s->m_ReflectTex) << "a disabled component does not reflect";

    s->SetEnabled(true);
    app.Step();
    ASSERT_TRUE(s->m_ReflectTex);
    EXPECT_EQ(s->m_ReflectTex->name, name);
    EXPECT_EQ(mat->GetTexture("_LiquidReflectMap"), s->m_ReflectTex);
    EXPECT_EQ(s->m_Camera.get(), mirror) << "the mirrored camera is kept";
    EXPECT_EQ(ReflectCameraObjects(), 1);
}

TEST_F(ReflectionPass, WithoutACameraNothingHappens) {
    ReflectCamera* s = Surface("Water", {0, 0, 0});
    s->RenderReflection(nullptr);
    EXPECT_FALSE(ReflectCamera::m_IsRendering);
    EXPECT_FALSE(s->m_ReflectTex);
    EXPECT_FALSE(s->m_Camera);
}

// On the GPU: a red cube above the water and a green one below, seen from above.
TEST(ReflectionImage, ShowsWhatIsAboveTheWaterMirroredAndNothingBelow) {
    GpuDisplay();
    HeadlessApp app;
    GameObject* go = app.Create("Main");
    go->transform().SetPosition({0, 3, -6});
    go->transform().SetEulerAngles({25, 0, 0});
    auto* cam = go->AddComponent<Camera>();
    cam->SetTargetTexture(std::make_shared<RenderTexture>(64, 64, 24));
    cam->backgroundColor = Color(0, 0, 0, 1);
    auto cube = [&](const Color& c, const Vec3& p) {
        GameObject* o = CreatePrimitive(app.scene(), PrimitiveType::Cube);
        o->transform().SetPosition(p);
        o->transform().SetLocalScale(Vec3(0.8f));
        auto m = std::make_shared<Material>("Unlit/Color");
        m->SetColor(c);
        o->GetComponent<MeshRenderer>()->SetSharedMaterial(m);
    };
    cube(Color(1, 0, 0), {0, 1, 0});
    cube(Color(0, 1, 0), {0, -1, 0});
    GameObject* water = CreatePrimitive(app.scene(), PrimitiveType::Plane, "Water");
    water->SetLayer(4);
    water->GetComponent<MeshRenderer>()->SetSharedMaterial(
        std::make_shared<Material>("Unlit/Color"));
    auto* reflect = water->AddComponent<ReflectCamera>();
    app.Step();
    ASSERT_TRUE(reflect->m_ReflectTex);
    // The reflection uses the main camera's projection, so a world point's mirror image sits
    // where the main camera sees the mirrored point.
    auto at = [&](const Vec3& world) {
        Vec3 v = cam->WorldToViewportPoint(world);
        RenderTexture* rt = reflect->m_ReflectTex.get();
        return ReadPixel(rt, static_cast<int>(v.x * rt->width()),
                         static_cast<int>(v.y * rt->height()));
    };
    ExpectColorNear(at({0, -1, 0}), Color(1, 0, 0), 0.02f, "red cube mirrored below the surface");
    ExpectColorNear(at({0, 1, 0}), Color(0, 0, 0), 0.02f, "green cube under water: clipped");
    ExpectColorNear(at({2.5f, -0.5f, 0}), Color(0, 0, 0), 0.02f, "beside it: the clear colour");
}

// The mirror image is made at half the viewing camera's resolution, in its shape, and made
// again when the camera's size changes.
TEST(ReflectionSize, HalfTheCameraWithinBounds) {
    GpuDisplay();
    HeadlessApp app;
    auto* cam = app.Create("Main")->AddComponent<Camera>();
    struct Case {
        int w, h;
        glm::ivec2 want;
    } cases[] = {{540, 960, {270, 480}},
                 {1080, 1920, {512, 512}},
                 {100, 60, {64, 64}},
                 {512, 256, {256, 128}}};
    for (const Case& c : cases) {
        cam->SetTargetTexture(std::make_shared<RenderTexture>(c.w, c.h, 24));
        EXPECT_EQ(ReflectCamera::ReflectionSize(cam, 512), c.want) << c.w << " x " << c.h;
    }
    EXPECT_EQ(ReflectCamera::ReflectionSize(nullptr, 512), glm::ivec2(512, 512));

    GameObject* water = CreatePrimitive(app.scene(), PrimitiveType::Plane, "Water");
    auto* reflect = water->AddComponent<ReflectCamera>();
    cam->SetTargetTexture(std::make_shared<RenderTexture>(540, 960, 24));
    app.Step();
    ASSERT_TRUE(reflect->m_ReflectTex);
    EXPECT_EQ(reflect->m_ReflectTex->width(), 270);
    EXPECT_FALSE(reflect->m_ReflectTex->isPowerOfTwo);
    const std::string name = reflect->m_ReflectTex->name;
    cam->SetTargetTexture(std::make_shared<RenderTexture>(256, 256, 24));
    app.Step();
    ASSERT_TRUE(reflect->m_ReflectTex);
    EXPECT_EQ(reflect->m_ReflectTex->height(), 128);
    EXPECT_TRUE(reflect->m_ReflectTex->isPowerOfTwo);
    EXPECT_EQ(reflect->m_ReflectTex->name, name);
}

}  // namespace
