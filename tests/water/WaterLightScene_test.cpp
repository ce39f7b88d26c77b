// The water demo scene on the GPU: after a second of frames its sun, caustics, volume light and
// reflection are set up from the scene data and fed by the running simulation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "../engine/render/RenderTestSupport.h"
#include "engine/platform/SceneManager.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"
#include "water/CausticRenderer.h"
#include "water/ReflectCamera.h"
#include "water/SunLight.h"
#include "water/WaterVolumeLightRenderer.h"

using namespace zel;
using namespace zel::test;

namespace {

template <class T>
T* Find(HeadlessApp& app, const char* object) {
    GameObject* go = app.scene().Find(object);
    return go ? go->GetComponent<T>() : nullptr;
}

TEST(WaterLightScene, TheDemoLightsItsPoolFromTheRunningWater) {
    GpuDisplay();
    HeadlessApp app;
    std::string error;
    ASSERT_TRUE(SceneManager::LoadProjectSettings(app.world(), error)) << error;
    int index = app.world().settings().SceneIndex("water");
    ASSERT_GE(index, 0);
    ASSERT_TRUE(app.world().Module<SceneManager>().LoadSceneNow(index, error)) << error;
    app.Step(1.0f / 60, 60);

    auto* sun = Find<SunLight>(app, "Sun");
    ASSERT_TRUE(sun && sun->m_ShadowMap);
    // Straight down the light's view centre lies the pool floor: something is in the way.
    EXPECT_LT(ReadPixel(sun->m_ShadowMap.get(), 512, 512).r, 0.99f);

    auto* reflect = Find<ReflectCamera>(app, "Water");
    ASSERT_TRUE(reflect && reflect->m_ReflectTex);
    auto* surface = Find<MeshRenderer>(app, "Water");
    EXPECT_EQ(surface->sharedMaterial()->GetTexture("_LiquidReflectMap"), reflect->m_ReflectTex);

    auto* caustics = Find<CausticRenderer>(app, "Caustics");
    ASSERT_TRUE(caustics && caustics->m_RenderTexture);
    // The water moves the light about but makes none: across the pool the gain averages to
    // about 1, and the ripples leave it uneven.
    const int size = caustics->m_RenderTexture->width();
    float sum = 0, lo = 10, hi = 0;
    int n = 0;
    for (int x = size / 64; x < size - size / 64; x += size / 128, ++n) {
        float g = ReadPixel(caustics->m_RenderTexture.get(), x, size / 2).r;
        sum += g, lo = std::min(lo, g), hi = std::max(hi, g);
    }
    EXPECT_NEAR(sum / static_cast<float>(n), 1.0f, 0.25f);
    EXPECT_GT(hi - lo, 0.2f) << "ripples focus the light";

    auto* volume = Find<WaterVolumeLightRenderer>(app, "Volume Light");
    ASSERT_TRUE(volume && volume->material);
    Vec4 lo3 = volume->material->GetVector("_BoundsMin");
    EXPECT_NEAR(lo3.y, -2.2f, 1e-5f);
    EXPECT_EQ(Camera::main()->depthTextureMode, DepthTextureMode::Depth);
}

class WaterDemoView : public ::testing::Test {
protected:
    void SetUp() override {
        GpuDisplay();
        std::string error;
        ASSERT_TRUE(SceneManager::LoadProjectSettings(app.world(), error)) << error;
        int index = app.world().settings().SceneIndex("water");
        ASSERT_GE(index, 0);
        ASSERT_TRUE(app.world().Module<SceneManager>().LoadSceneNow(index, error)) << error;
        app.Step(1.0f / 60, 60);
    }

    // The camera's image, read back as floats (RGBA, bottom row first).
    static std::vector<float> Shoot(Camera& camera, const std::shared_ptr<RenderTexture>& rt) {
        camera.SetTargetTexture(rt);
        camera.Render();
        std::vector<float> px(static_cast<size_t>(rt->width() * rt->height() * 4));
        Graphics::SetRenderTarget(rt.get());
        EXPECT_TRUE(Graphics::ReadPixels(0, 0, rt->width(), rt->height(), true, px.data()));
        return px;
    }

    HeadlessApp app;
};

// In the demo's own view, on every wall that shows under the water, the light shafts add
// visibly to the wall and leave all but a few of its pixels short of full colour.
TEST_F(WaterDemoView, WallsKeepTheirShaftsWithoutWashingOut) {
    Camera* main = Camera::main();
    ASSERT_TRUE(main);
    auto image = std::make_shared<RenderTexture>(270, 480, 24);  // the phone's shape, halved
    const std::vector<float> lit = Shoot(*main, image);
    auto* volume = Find<MeshRenderer>(app, "Volume Light");
    ASSERT_TRUE(volume);
    volume->SetEnabled(false);
    const std::vector<float> dark = Shoot(*main, image);

    // Which wall each pixel shows under the water: the walls in flat colours of their own below
    // the water plane, everything else black (so it still hides what it hides), no water drawn
    // over them.
    const char* walls[] = {"Wall North", "Wall South", "Wall East", "Wall West"};
    std::vector<MeshRenderer*> renderers;
    app.scene().FindObjectsOfType(renderers);
    auto below = TestShader("Test/BelowWater", R"(Shader "Test/BelowWater"
Pass
  Cull Back
  ZTest LEqual
  ZWrite On
GLSL
uniform vec4 _Color;
#ifdef ZEL_VERTEX
out float vY;
void main() {
    vec4 world = zel_ObjectToWorld * vec4(zel_Position, 1.0);
    vY = world.y;
    gl_Position = zel_MatrixVP * world;
}
#endif
#ifdef ZEL_FRAGMENT
in float vY;
void main() { zel_FragColor = vY < 0.0 ? _Color : vec4(0.0, 0.0, 0.0, 1.0); }
#endif
ENDGLSL
)");
    ASSERT_TRUE(below);
    auto flat = [&below](const Color& c) {
        auto m = std::make_shared<Material>(below);
        m->SetColor("_Color", c);
        return m;
    };
    for (MeshRenderer* r : renderers) r->SetSharedMaterial(flat(Color(0, 0, 0, 1)));
    for (int w = 0; w < 4; ++w)
        Find<MeshRenderer>(app, walls[w])
            ->SetSharedMaterial(flat(Color(w == 0 || w == 3, w == 1 || w == 3, w == 2, 1)));
    Find<MeshRenderer>(app, "Water")->SetEnabled(false);
    main->backgroundColor = Color(0, 0, 0, 1);
    const std::vector<float> ids = Shoot(*main, image);

    int shown = 0;
    for (int w = 0; w < 4; ++w) {
        const Vec3 id(w == 0 || w == 3, w == 1 || w == 3, w == 2);
        int pixels = 0, saturated = 0;
        double added = 0;
        for (size_t p = 0; p < ids.size(); p += 4) {
            if (glm::length(Vec3(ids[p], ids[p + 1], ids[p + 2]) - id) > 0.1f) continue;
            ++pixels;
            if (std::max({lit[p], lit[p + 1], lit[p + 2]}) >= 254.5f / 255.0f) ++saturated;
            added += (lit[p] + lit[p + 1] + lit[p + 2]) - (dark[p] + dark[p + 1] + dark[p + 2]);
        }
        if (pixels < 500) continue;  // hidden in this view
        ++shown;
        SCOPED_TRACE(walls[w]);
        const double share = static_cast<double>(saturated) / pixels;
        const double shaft = added / (3.0 * pixels);
        std::printf("%s: %d pixels, %.1f %% saturated, shafts add %.3f\n", walls[w], pixels,
                    share * 100, shaft);
        EXPECT_LE(share, 0.03) << "of its pixels at full colour";
        EXPECT_GE(shaft, 0.03) << "mean brightness the shafts add";
    }
    EXPECT_GE(shown, 2) << "the far walls show in the default view";
}

// The ball's shadow on the pool floor lies where the refracted light through its waterline lands,
// as the caustics do, not where the straight sun ray would have gone on (0.7 units away).
TEST_F(WaterDemoView, TheBallsShadowFollowsTheRefractedLight) {
    auto* sun = Find<SunLight>(app, "Sun");
    GameObject* ball = app.scene().Find("Ball");
    ASSERT_TRUE(sun && ball && sun->m_ShadowMap);
    // Looking straight down on the floor, the water and the ball left out of the picture.
    GameObject* go = app.Create("Top");
    go->transform().SetPositionAndRotation({0, 5, 0}, math::Euler(90, 0, 0));
    Camera* top = go->AddComponent<Camera>();
    top->orthographic = true;
    top->orthographicSize = 4;
    top->nearClipPlane = 0.1f;
    top->farClipPlane = 20;
    top->SetEnabled(false);
    ball->SetLayer(4);
    top->cullingMask = ~(1 << 4);
    auto image = std::make_shared<RenderTexture>(256, 256, 24);
    const std::vector<float> shaded = Shoot(*top, image);
    // The same with the shadow map made again without the ball.
    Camera* light = sun->GetComponent<Camera>();
    light->cullingMask &= ~(1 << 4);
    light->Render();
    const std::vector<float> open = Shoot(*top, image);

    // Floor points that the shadow darkens, away from the pool's walls.
    Vec2 sum(0.0f);
    int count = 0;
    for (int j = 0; j < 256; ++j)
        for (int i = 0; i < 256; ++i) {
            const size_t p = static_cast<size_t>(j * 256 + i) * 4;
            const Vec2 at((i + 0.5f) / 256 * 8 - 4, (j + 0.5f) / 256 * 8 - 4);
            if (std::max(std::fabs(at.x), std::fabs(at.y)) > 3.5f) continue;
            const float a = shaded[p] + shaded[p + 1] + shaded[p + 2];
            const float b = open[p] + open[p + 1] + open[p + 2];
            if (b > 0.05f && a < 0.75f * b) sum += at, ++count;
        }
    ASSERT_GT(count, 100) << "the ball shades some of the floor";
    const Vec2 centre = sum / static_cast<float>(count);

    const Vec3 c = ball->transform().position();
    const Vec3 travel = glm::normalize(sun->transform().Forward());
    const float floorY = -2.2f;
    // Straight to the water plane, then along the ray refracted by still water (ratio 0.75).
    const Vec3 atSurface = c + travel * (c.y / -travel.y);
    const Vec3 still = glm::refract(travel, Vec3(0, 1, 0), 0.75f);
    const Vec3 bent = atSurface + still * (-floorY / -still.y);
    const Vec3 straight = c + travel * ((c.y - floorY) / -travel.y);
    ASSERT_GT(glm::distance(Vec2(bent.x, bent.z), Vec2(straight.x, straight.z)), 0.5f);
    EXPECT_LT(glm::distance(centre, Vec2(bent.x, bent.z)), 0.2f)
        << "shadow centre " << centre.x << ", " << centre.y << "; refracted " << bent.x << ", "
        << bent.z << "; straight " << straight.x << ", " << straight.z;
}

}  // namespace
