// LiquidSimulator: the wave coefficients, the order and texts of its checks, what a failed check
// leaves out, the start-up's objects, Instance and the published area.
#include "water/LiquidSimulator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "WaterTestSupport.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "support/HeadlessApp.h"
#include "water/LiquidSampleCamera.h"
#include "water/ReflectCamera.h"

using namespace zel;

namespace {

// The first three components carry rounding from divisions by h, so the caller picks their
// tolerance. The fourth is the texel spacing, a power of two such as 1/256 that a float holds
// exactly, hence the fixed, far tighter bound.
void ExpectParams(const Vec4& got, const Vec4& want, float eps) {
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
    EXPECT_NEAR(got.z, want.z, eps);
    EXPECT_NEAR(got.w, want.w, 1e-9f);
}

TEST(LiquidSimulator, CoefficientsOfTheDampedWaveScheme) {
    test::HeadlessApp app;
    // Set before the first step, because start-up computes the coefficients from the time step; a
    // later change would only show after another RefreshLiquidParams.
    app.world().time.fixedDeltaTime = 0.02f;
    LiquidSimulator* sim = test::BuildWater(app, R"(, "heightMapSize": 256)");
    app.Step();
    ASSERT_TRUE(sim->m_IsSupported);
    EXPECT_FLOAT_EQ(sim->m_SampleSpacing, 1.0f / 256);
    // These are the values for speed factor 0.5 and viscosity 1. With h = 1 · 0.02 + 2 = 2.02, x =
    // 4/2.02 − 0.5 = 1.48020, y = −1.98/2.02 = −0.98020 and z = 0.25/2 = 0.125.
    ExpectParams(sim->m_LiquidParams, {1.48020f, -0.98020f, 0.125f, 0.00390625f}, 5e-6f);
    // The reduced form: x = 4/h − 2s², y = (μt − 2)/h, z = s²/2 with h = μt + 2.
    for (float s : {0.1f, 0.7f, 0.95f}) {
        // With μt = 0.06 the stable limit is √(2/2.06) ≈ 0.985, so even 0.95 is accepted. A factor
        // above that would be refused and leave the previous coefficients in place.
        ASSERT_TRUE(sim->RefreshLiquidParams(s, 3.0f));
        const float h = 3.0f * 0.02f + 2.0f;
        ExpectParams(sim->m_LiquidParams,
                     {4 / h - 2 * s * s, (3.0f * 0.02f - 2) / h, s * s / 2, 1.0f / 256}, 2e-5f);
        EXPECT_EQ(sim->Velocity(), s);
        EXPECT_EQ(sim->Viscosity(), 3.0f);
    }
}

// The scheme stays bounded only for k = s²(μt + 2)/4 < 1/2: the speed factor's limit falls
// with the damping, and speeds just under 1 diverge unless μt is tiny.
TEST(LiquidSimulator, SpeedsPassExactlyBelowTheStableLimit) {
    test::HeadlessApp app;
    LiquidSimulator* sim = test::BuildWater(app, "");
    app.Step();
    struct Setting {
        float step, viscosity, spacing;
    } settings[] = {{0.02f, 1, 1.0f / 256},
                    {0.01f, 0.05f, 1.0f / 512},
                    {0.0333f, 20, 1.0f / 64},
                    {0.02f, 1e6f, 1.0f / 256},
                    {0.02f, 1e-4f, 1.0f / 256}};
    for (const Setting& k : settings) {
        SCOPED_TRACE(testing::Message() << "t " << k.step << " mu " << k.viscosity);
        app.world().time.fixedDeltaTime = k.step;
        // Written straight into the field, so the spacing varies without rebuilding the water. It
        // does not enter the limit below, which depends on μt alone.
        sim->m_SampleSpacing = k.spacing;
        // k < 1/2 solved for s. For t = 0.02 and μ = 1 this gives √(2/2.02) ≈ 0.995; for t =
        // 0.0333 and μ = 20 it drops to about 0.866, and for μ = 1e6 to about 0.01.
        const float limit = std::sqrt(2.0f / (k.viscosity * k.step + 2.0f));
        LogCapture log;
        EXPECT_TRUE(sim->RefreshLiquidParams(limit * 0.999f, k.viscosity));
        // z is s²/2, so z · h / 2 is s²h/4, the k of the bound, read back from what was stored. At
        // 0.999 of the limit it is about 0.499.
        EXPECT_LT(sim->m_LiquidParams.z * (k.viscosity * k.step + 2.0f) / 2.0f, 0.5f) << "k";
        // Taken after the accepted call, so the comparisons below would notice a refused call that
        // overwrote even part of the vector.
        const Vec4 kept = sim->m_LiquidParams;
        // k grows with the square of the speed: 1.001 times the limit gives about 0.501, just over
        // the bound, and 1.5 times gives 1.125.
        for (float over : {1.001f, 1.5f}) {
            EXPECT_FALSE(sim->RefreshLiquidParams(limit * over, k.viscosity));
            EXPECT_EQ(sim->m_LiquidParams, kept) << "a failed call stores nothing";
        }
        EXPECT_EQ(log.Count(LogLevel::Error), 2);
        EXPECT_TRUE(log.Contains("粘度系数不符合要求", LogLevel::Error));
        // The getters still report the last accepted pair, so speed, viscosity and coefficients
        // stay consistent with one another after a refusal.
        EXPECT_EQ(sim->Velocity(), limit * 0.999f);
        EXPECT_EQ(sim->Viscosity(), k.viscosity);
    }
    // What used to pass and then blew up.
    app.world().time.fixedDeltaTime = 0.02f;
    // At t = 0.02 the three pairs give k ≈ 0.505, 0.588 and 1250. A plain "speed below 1" test
    // would let them through, since only the product with the damping exceeds the bound.
    for (auto [speed, viscosity] : {std::pair{0.9999f, 1.0f}, {0.99f, 20.0f}, {0.5f, 1e6f}}) {
        LogCapture log;
        EXPECT_FALSE(sim->RefreshLiquidParams(speed, viscosity)) << speed << " " << viscosity;
        EXPECT_TRUE(log.Contains("粘度系数不符合要求", LogLevel::Error));
    }
}

TEST(LiquidSimulator, ParameterChecksLogTheirOwnTexts) {
    test::HeadlessApp app;
    LiquidSimulator* sim = test::BuildWater(app, "");
    app.Step();
    struct Case {
        float speed, viscosity;
        const char* message;
    } cases[] = {{0, 1, "波速不允许小于等于0！"},
                 {-0.5f, -1, "波速不允许小于等于0！"},  // the speed is checked first
                 {0.5f, 0, "粘度系数不允许小于等于0！"},
                 {0.5f, -2, "粘度系数不允许小于等于0！"}};
    for (const Case& c : cases) {
        LogCapture log;
        // The capture is new for each case, so the single entry expected below also shows that
        // checking stops at the first failure: the pair −0.5, −1 breaks two rules but logs one
        // text.
        const Vec4 kept = sim->m_LiquidParams;
        EXPECT_FALSE(sim->RefreshLiquidParams(c.speed, c.viscosity));
        ASSERT_EQ(log.entries.size(), 1u);
        EXPECT_EQ(log.entries[0].level, LogLevel::Error);
        EXPECT_EQ(log.entries[0].message, c.message);
        EXPECT_EQ(sim->m_LiquidParams, kept);
    }
}

// The rows follow the order of the checks: cell size, width and length, depth, speed, viscosity,
// then stability. Rows with two bad fields pin that order, as only the earlier check's text may
// appear. A speed factor of 1.5 fails for any positive viscosity, because the limit then lies
// below 1.
TEST(LiquidSimulator, FailedChecksSkipTheWholeSetUp) {
    struct Case {
        const char* fields;
        const char* message;
    } cases[] = {
        {R"(, "geometryCellSize": 0, "liquidWidth": 0)", "网格单元格大小不允许小于等于0！"},
        {R"(, "geometryCellSize": -1)", "网格单元格大小不允许小于等于0！"},
        {R"(, "liquidLength": 0)", "液体长宽不允许小于等于0！"},
        {R"(, "liquidWidth": -3, "liquidDepth": 0)", "液体长宽不允许小于等于0！"},
        {R"(, "liquidDepth": 0)", "液体深度不允许小于等于0！"},
        {R"(, "m_Velocity": 0)", "波速不允许小于等于0！"},
        {R"(, "m_Viscosity": 0)", "粘度系数不允许小于等于0！"},
        {R"(, "m_Velocity": 1.5)", "粘度系数不符合要求"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        test::HeadlessApp app;
        LiquidSimulator* sim = test::BuildWater(app, c.fields, "[3, 1, 2]");
        // Opened after the water is built but before the first step, since the checks run at
        // start-up and not while the component is being loaded.
        LogCapture log;
        // Three steps with one error expected: a failed set-up is neither retried nor reported
        // again on later frames.
        app.Step(1.0f / 60, 3);
        ASSERT_EQ(log.Count(LogLevel::Error), 1);
        EXPECT_TRUE(log.Contains(c.message, LogLevel::Error));
        EXPECT_FALSE(sim->m_IsSupported);
        EXPECT_EQ(sim->transform().childCount(), 0) << "no [LiquidSampleCamera]";
        EXPECT_EQ(app.scene().Find("[LiquidSampleCamera]"), nullptr);
        EXPECT_FALSE(sim->gameObject().GetComponent<ReflectCamera>());
        EXPECT_FALSE(sim->gameObject().GetComponent<MeshRenderer>());
        EXPECT_FALSE(sim->m_LiquidMesh);
        EXPECT_EQ(sim->m_LiquidArea, Vec4(0.0f));
        // Disturbances find the instance and do nothing.
        EXPECT_EQ(LiquidSimulator::Instance(), sim);
        // A real mesh is passed, so a null argument cannot be what ends the call early; it has to
        // cope with there being no sampling camera to queue into.
        LiquidSimulator::DrawMesh(std::make_shared<Mesh>(), Mat4(1.0f));
        LiquidSimulator::DrawObject(nullptr);
    }
}

TEST(LiquidSimulator, StartUpBuildsCameraMeshAndArea) {
    test::HeadlessApp app;
    LiquidSimulator* sim = test::BuildWater(app, "", "[3, 1, 2]");
    app.Step();
    ASSERT_TRUE(sim->m_IsSupported);
    ASSERT_EQ(sim->transform().childCount(), 1);
    GameObject& camGo = sim->transform().GetChild(0)->gameObject();
    EXPECT_EQ(camGo.name, "[LiquidSampleCamera]");
    // The camera sits at the surface itself, so with the near plane at 0 and the far plane at 2
    // below, its volume runs from the waterline down to the depth.
    EXPECT_EQ(camGo.transform().localPosition(), Vec3(0.0f));
    EXPECT_NEAR(camGo.transform().localEulerAngles().x, 90.0f, 1e-3f);
    EXPECT_NEAR(glm::length(camGo.transform().Forward() - Vec3(0, -1, 0)), 0.0f, 1e-5f)
        << "looks straight down";
    EXPECT_NEAR(glm::length(camGo.transform().Up() - Vec3(0, 0, 1)), 0.0f, 1e-5f)
        << "image up along +z";

    LiquidSampleCamera* sc = sim->m_SampleCamera.get();
    ASSERT_TRUE(sc);
    EXPECT_EQ(sc, camGo.GetComponent<LiquidSampleCamera>());
    Camera* cam = sc->m_Camera.get();
    ASSERT_TRUE(cam);
    EXPECT_TRUE(cam->orthographic);
    // The orthographic size is half the image height, here half of the 6 units along z. Multiplied
    // by the aspect of 10/6 it gives 5, half the width, so the image covers exactly the water's
    // rectangle.
    EXPECT_FLOAT_EQ(cam->orthographicSize, 3.0f);
    EXPECT_FLOAT_EQ(cam->aspect(), 10.0f / 6.0f);
    EXPECT_EQ(cam->nearClipPlane, 0.0f);
    EXPECT_EQ(cam->farClipPlane, 2.0f);
    // An empty mask keeps the camera from drawing scene objects on its own; disturbances reach its
    // texture through the command buffer attached to it.
    EXPECT_EQ(cam->cullingMask, 0u);
    EXPECT_EQ(cam->clearFlags, CameraClearFlags::Depth);
    EXPECT_FALSE(cam->allowHDR);
    EXPECT_EQ(cam->targetTexture(), sc->m_CurTexture);
    ASSERT_EQ(cam->commandBuffers().size(), 1u);
    EXPECT_EQ(cam->commandBuffers()[0].first, CameraEvent::AfterImageEffectsOpaque);
    // The coefficients exist in three places: the simulator, the sampling camera and the wave
    // material. They have to agree, as the shader reads only the material's copy.
    EXPECT_EQ(sc->m_WaveParams, sim->m_LiquidParams);
    EXPECT_EQ(sc->m_WaveEquationMat->GetVector("_WaveParams"), sim->m_LiquidParams);
    EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("internal_Force"), 0.1f);
    const std::pair<RenderTexture*, const char*> textures[] = {
        {sc->m_CurTexture.get(), "[Cur]"},
        {sc->m_PreTexture.get(), "[Pre]"},
        {sc->m_HeightMap.get(), "[HeightMap]"},
        {sc->m_NormalMap.get(), "[NormalMap]"}};
    for (auto [rt, name] : textures) {
        ASSERT_TRUE(rt) << name;
        EXPECT_EQ(rt->name, name);
        // 10 × 6 units: 64 texels along x, as many of the same size (38.4) along z.
        EXPECT_EQ(rt->width(), 64);
        EXPECT_EQ(rt->height(), 38);
        EXPECT_EQ(rt->depth(), 16);
        EXPECT_EQ(rt->format(), RenderTexture::kDefaultFormat);
    }

    auto* filter = sim->gameObject().GetComponent<MeshFilter>();
    auto* renderer = sim->gameObject().GetComponent<MeshRenderer>();
    ASSERT_TRUE(filter && renderer);
    EXPECT_EQ(filter->sharedMesh(), sim->m_LiquidMesh);
    // One more vertex than cells along each side: 10 / 0.5 = 20 cells give 21 columns, 6 / 0.5 =
    // 12 cells give 13 rows.
    EXPECT_EQ(sim->m_LiquidMesh->vertexCount(), 21 * 13);
    EXPECT_TRUE(renderer->sharedMaterial());
    EXPECT_TRUE(sim->gameObject().GetComponent<ReflectCamera>());
    // Centred on the object, ignoring its height.
    EXPECT_EQ(sim->m_LiquidArea, Vec4(-2, -1, 8, 5));
}

TEST(LiquidSimulator, InstanceFindsASimulatorCreatedLater) {
    test::HeadlessApp app;
    // Asking before a simulator exists must not fix the answer at null, or the lookup two lines
    // down would fail.
    EXPECT_EQ(LiquidSimulator::Instance(), nullptr);
    LiquidSimulator* sim = test::BuildWater(app, "");
    // No step has run yet, so the simulator is found before its own start-up has taken place.
    EXPECT_EQ(LiquidSimulator::Instance(), sim);
    app.scene().Destroy(&sim->gameObject());
    // Instance is asked only after a full step, so the test says nothing about its answer between
    // Destroy and the end of that frame.
    app.Step();
    EXPECT_EQ(LiquidSimulator::Instance(), nullptr) << "a destroyed simulator is not kept";
    LiquidSimulator* second = test::BuildWater(app, "");
    EXPECT_EQ(LiquidSimulator::Instance(), second);
}

}  // namespace
