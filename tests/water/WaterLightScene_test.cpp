// The water demo scene on the GPU: after a second of frames its sun, caustics, volume light and
// reflection are set up from the scene data and fed by the running simulation.
#include <gtest/gtest.h>

#include "../engine/render/RenderTestSupport.h"
#include "engine/platform/SceneManager.h"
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
    float sum = 0, lo = 10, hi = 0;
    for (int x = 8; x < 504; x += 4) {
        float g = ReadPixel(caustics->m_RenderTexture.get(), x, 256).r;
        sum += g, lo = std::min(lo, g), hi = std::max(hi, g);
    }
    EXPECT_NEAR(sum / 124.0f, 1.0f, 0.25f);
    EXPECT_GT(hi - lo, 0.2f) << "ripples focus the light";

    auto* volume = Find<WaterVolumeLightRenderer>(app, "Volume Light");
    ASSERT_TRUE(volume && volume->material);
    Vec4 lo3 = volume->material->GetVector("_BoundsMin");
    EXPECT_NEAR(lo3.y, -2.2f, 1e-5f);
    EXPECT_EQ(Camera::main()->depthTextureMode, DepthTextureMode::Depth);
}

}  // namespace
