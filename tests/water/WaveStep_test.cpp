// The wave step on the offscreen GLES context: the GPU against the same update computed on the
// CPU, the symmetric spread of a ripple, the loss of energy to viscosity, and the maps published
// to every shader, and the range of stable speeds run for 1,000 steps.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <vector>

#include "WaterTestSupport.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTestSupport.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"
#include "water/LiquidSampleCamera.h"
#include "water/LiquidSimulator.h"
#include "water/Utils.h"

using namespace zel;
using namespace zel::test;

namespace {

constexpr int kSize = 32;
using Field = std::vector<float>;  // kSize² heights, row (v) by row, bottom row first

// One step of half precision at the magnitude of `v`. The textures store half floats, and GLES
// leaves the rounding of a written value to the implementation (to nearest, or towards zero as
// Mesa's software rasteriser does), so a stored height may lie one such step off the exact
// single-precision result, either way.
float HalfUlp(float v) {
    const float a = std::fabs(v);
    if (a < 6.103515625e-05f) return 5.9604645e-08f;  // subnormal halves: steps of 2^-24
    return std::ldexp(1.0f, std::ilogb(a) - 10);
}

Field Read(RenderTexture* rt) {
    std::vector<float> rgba(static_cast<size_t>(kSize * kSize * 4));
    Graphics::SetRenderTarget(rt);
    EXPECT_TRUE(Graphics::ReadPixels(0, 0, kSize, kSize, true, rgba.data()));
    Field f(static_cast<size_t>(kSize * kSize));
    for (size_t i = 0; i < f.size(); ++i) f[i] = rgba[i * 4];
    return f;
}

float At(const Field& f, int i, int j) {  // column i (u), row j (v); 0 outside
    if (i < 0 || j < 0 || i >= kSize || j >= kSize) return 0.0f;
    return f[static_cast<size_t>(j * kSize + i)];
}

// The same update the wave shader applies, in single precision, neighbours one texel apart.
Field CpuStep(const Field& cur, const Field& pre, const Vec4& p) {
    Field next(cur.size());
    for (int j = 0; j < kSize; ++j)
        for (int i = 0; i < kSize; ++i) {
            const float nb =
                At(cur, i + 1, j) + At(cur, i - 1, j) + At(cur, i, j + 1) + At(cur, i, j - 1);
            next[static_cast<size_t>(j * kSize + i)] =
                p.x * At(cur, i, j) + p.y * At(pre, i, j) + p.z * nb;
        }
    return next;
}

// The scheme's discrete energy between two states: ‖u¹ − u⁰‖² + k·⟨∇u¹, ∇u⁰⟩, with k the
// squared Courant number; damping takes (μt/2)·‖u² − u⁰‖² of it every step.
double Energy(const Field& u1, const Field& u0, double k) {
    double kinetic = 0, potential = 0;
    for (int j = 0; j < kSize; ++j)
        for (int i = 0; i < kSize; ++i) {
            const double d = At(u1, i, j) - At(u0, i, j);
            kinetic += d * d;
            for (auto [di, dj] : {std::pair{1, 0}, std::pair{0, 1}}) {
                const double g1 = At(u1, i + di, j + dj) - At(u1, i, j);
                const double g0 = At(u0, i + di, j + dj) - At(u0, i, j);
                potential += g1 * g0;
            }
            // Edges towards the fixed rim on the low sides.
            if (i == 0) potential += double(At(u1, 0, j)) * At(u0, 0, j);
            if (j == 0) potential += double(At(u1, i, 0)) * At(u0, i, 0);
        }
    return kinetic + k * potential;
}

class WaveStep : public ::testing::Test {
protected:
    void SetUp() override {
        GpuDisplay();
        Build(0.5f, 5.0f);
    }

    // A 32 × 32 water over a 32² simulation: one world unit per texel.
    void Build(float speed, float viscosity) {
        sim = BuildWater(app,
                         R"(, "geometryCellSize": 1, "liquidWidth": 32, "liquidLength": 32,
            "heightMapSize": 32, "mask": "builtin:white", "m_ForceFactor": 0.25,
            "m_Velocity": )" +
                             std::to_string(speed) + R"(, "m_Viscosity": )" +
                             std::to_string(viscosity));
        app.Step();  // start-up, and the first render arms the list
        ASSERT_TRUE(sim->m_IsSupported);
        cam = sim->m_SampleCamera.get();
    }

    // Stamps a 4 × 4 square round the centre (texels 14 to 17 both ways) and runs its step.
    // Half a unit under the surface: the near plane lies in the surface itself. An odd square
    // (texels 15 to 17) carries some of every mode, the checkerboard too.
    void Disturb(int side = 4) {
        const float shift = side % 2 ? 0.5f : 0.0f;
        LiquidSimulator::DrawMesh(Utils::GenerateLiquidMesh(side, side, side),
                                  glm::translate(Mat4(1.0f), Vec3(shift, -0.5f, shift)));
        app.Step();
    }

    // The largest |height| of the current state; infinity once anything is not finite.
    float Peak() {
        float m = 0;
        for (float h : Read(cam->m_CurTexture.get()))
            m = std::isfinite(h) ? std::max(m, std::fabs(h)) : INFINITY;
        return m;
    }

    HeadlessApp app;
    LiquidSimulator* sim = nullptr;
    LiquidSampleCamera* cam = nullptr;
};

TEST_F(WaveStep, GpuMatchesTheCpuUpdateTexelByTexel) {
    Disturb();
    Field pre = Read(cam->m_PreTexture.get());
    Field cur = Read(cam->m_CurTexture.get());
    float worst = 0, peak = 0;
    for (int step = 0; step < 24; ++step) {
        app.Step();
        Field want = CpuStep(cur, pre, cam->m_WaveParams);
        Field got = Read(cam->m_HeightMap.get());
        EXPECT_EQ(Read(cam->m_CurTexture.get()), got) << "the height map copies the state";
        for (size_t t = 0; t < got.size(); ++t) {
            // In half-steps; a hair over one allows for the order of the single-precision sums.
            worst = std::max(worst, std::fabs(got[t] - want[t]) / HalfUlp(want[t]));
            peak = std::max(peak, std::fabs(want[t]));
        }
        // Continue from the GPU's own state, so every step is compared on the same inputs and a
        // rounding difference is not carried into all later steps.
        pre = cur;
        cur = got;
    }
    EXPECT_GT(peak, 0.1f);
    EXPECT_LE(worst, 1.01f) << "largest difference between GPU and CPU, in half-steps";
}

TEST_F(WaveStep, RipplesSpreadOutwardSymmetrically) {
    Disturb();
    auto ring = [](const Field& f, int r) {  // the largest height at ±r from the centre
        float m = 0;
        for (int d = -r; d <= r; ++d)
            for (auto [i, j] : {std::pair{15 - r, 15 + d}, std::pair{16 + r, 15 + d},
                                std::pair{15 + d, 15 - r}, std::pair{15 + d, 16 + r}})
                m = std::max(m, std::fabs(At(f, i, j)));
        return m;
    };
    Field early = Read(cam->m_HeightMap.get());
    EXPECT_EQ(ring(early, 8), 0.0f) << "the far ring is still";
    app.Step(1.0f / 60, 12);
    Field later = Read(cam->m_HeightMap.get());
    EXPECT_GT(ring(later, 8), 1e-3f) << "the ripple reached the far ring";
    // Mirror images about both centre lines and the diagonal are the same heights.
    float asym = 0;
    for (int j = 0; j < kSize; ++j)
        for (int i = 0; i < kSize; ++i) {
            const float h = At(later, i, j);
            asym = std::max({asym, std::fabs(h - At(later, 31 - i, j)),
                             std::fabs(h - At(later, i, 31 - j)), std::fabs(h - At(later, j, i))});
        }
    EXPECT_LE(asym, 1e-6f);
}

TEST_F(WaveStep, ViscosityTakesEnergyEveryStep) {
    Disturb();
    const float s = sim->Velocity();
    const double k = 0.5 * s * s * (sim->Viscosity() * 0.02 + 2.0) / 2.0;  // c²t²/d² = s²h/4
    double last = Energy(Read(cam->m_CurTexture.get()), Read(cam->m_PreTexture.get()), k);
    ASSERT_GT(last, 0.0);
    for (int step = 0; step < 30; ++step) {
        app.Step();
        const double e = Energy(Read(cam->m_CurTexture.get()), Read(cam->m_PreTexture.get()), k);
        EXPECT_LT(e, last) << "step " << step;
        last = e;
    }
}

TEST_F(WaveStep, MapsArePublishedAndReleasedWithTheCamera) {
    EXPECT_EQ(Shader::GetGlobalTexture("_LiquidHeightMap"), cam->m_HeightMap);
    EXPECT_EQ(Shader::GetGlobalTexture("_LiquidNormalMap"), cam->m_NormalMap);
    Disturb();
    app.Step();
    // The normal map tilts into the dip: on its left edge the normal leans to +x.
    std::vector<float> n(static_cast<size_t>(kSize * kSize * 4));
    Graphics::SetRenderTarget(cam->m_NormalMap.get());
    ASSERT_TRUE(Graphics::ReadPixels(0, 0, kSize, kSize, true, n.data()));
    const size_t left = static_cast<size_t>(15 * kSize + 13) * 4;
    EXPECT_GT(n[left], 0.2f);
    EXPECT_GT(n[left + 1], 0.0f);
    const size_t far = static_cast<size_t>(2 * kSize + 2) * 4;
    EXPECT_NEAR(n[far + 1], 1.0f, 1e-3f) << "flat water points up";

    const int pooledBefore = RenderTexture::temporaryPoolSize();
    app.scene().Destroy(&sim->gameObject());
    app.Step();
    EXPECT_EQ(Shader::GetGlobalTexture("_LiquidHeightMap"), nullptr);
    EXPECT_EQ(RenderTexture::temporaryPoolSize(), pooledBefore) << "given back, kept pooled";
    auto again = RenderTexture::GetTemporary(kSize, kSize, 16);
    EXPECT_TRUE(again) << "a released texture can be borrowed again";
    RenderTexture::ReleaseTemporary(again);
}

// At the edges of the accepted range (the slowest and the fastest accepted wave, light and
// heavy damping) the scheme's energy never grows over 1,000 steps, so the heights stay bounded.
// Just past the limit the check refuses, and the coefficients it would have made (fed to the
// shader by hand) do grow, the checkerboard mode first.
TEST_F(WaveStep, AcceptedCornersStayBoundedAndRefusedSpeedsGrow) {
    const float t = app.world().time.fixedDeltaTime;
    for (float viscosity : {1e-3f, 1.0f, 20.0f, 1000.0f}) {
        const float limit = std::sqrt(2.0f / (viscosity * t + 2.0f));
        for (float fraction : {0.001f, 0.99f, 1.05f}) {
            const float speed = limit * fraction;
            SCOPED_TRACE(testing::Message() << "mu " << viscosity << " s " << speed);
            const bool accepted = fraction < 1.0f;
            {
                LogCapture quiet;
                EXPECT_EQ(sim->RefreshLiquidParams(speed, viscosity), accepted);
            }
            // The reduced form of the coefficients, which the check no longer lets through.
            const float h = viscosity * t + 2.0f;
            const Vec4 params(4.0f / h - 2.0f * speed * speed, (viscosity * t - 2.0f) / h,
                              speed * speed * 0.5f, 1.0f / kSize);
            if (accepted) {
                EXPECT_NEAR(sim->m_LiquidParams.x, params.x, 1e-5f);
                EXPECT_NEAR(sim->m_LiquidParams.z, params.z, 1e-5f);
            }
            cam->m_WaveParams = params;
            cam->m_WaveEquationMat->SetVector("_WaveParams", params);
            // Start from still water.
            for (RenderTexture* rt : {cam->m_CurTexture.get(), cam->m_PreTexture.get()}) {
                Graphics::SetRenderTarget(rt);
                Graphics::ClearRenderTarget(false, true, Color(0, 0, 0, 0));
            }
            Disturb(3);
            const double k = speed * speed * h / 4.0;
            const float start = Peak();
            const double energy =
                Energy(Read(cam->m_CurTexture.get()), Read(cam->m_PreTexture.get()), k);
            ASSERT_GT(start, 0.01f);
            float peak = start;
            double most = energy;
            for (int step = 0; step < 1000; step += 10) {
                app.Step(1.0f / 60, 10);
                peak = std::max(peak, Peak());
                if (!accepted && peak > 1000.0f * start) break;
                if (accepted)
                    most = std::max(most, Energy(Read(cam->m_CurTexture.get()),
                                                 Read(cam->m_PreTexture.get()), k));
            }
            if (accepted) {
                EXPECT_TRUE(std::isfinite(peak));
                // Half-float rounding may add a trace where hardly any damping takes it away.
                EXPECT_LE(most, energy * 1.02) << "largest height " << peak;
            } else {
                EXPECT_GT(peak, 1000.0f * start);
            }
        }
    }
}

// Normals of a tilted plane of water come out the same at every texel, the rim included, for
// any size of pool and any shape: the slope is taken in world units over square texels.
TEST(NormalMap, ATiltedPlaneHasOneNormalEverywhereForAnyPool) {
    GpuDisplay();
    struct Case {
        float width, length;
        int texSize;
        int texW, texH;
    } cases[] = {{8, 8, 32, 32, 32},
                 {16, 16, 32, 32, 32},
                 {16, 8, 32, 32, 16},
                 {6, 12, 24, 12, 24},
                 {40, 4, 40, 40, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.length << " on " << c.texSize);
        HeadlessApp app;
        LiquidSimulator* sim =
            BuildWater(app, ", \"liquidWidth\": " + std::to_string(c.width) +
                                ", \"liquidLength\": " + std::to_string(c.length) +
                                ", \"heightMapSize\": " + std::to_string(c.texSize));
        app.Step();
        ASSERT_TRUE(sim->m_IsSupported);
        LiquidSampleCamera* cam = sim->m_SampleCamera.get();
        RenderTexture* heights = cam->m_HeightMap.get();
        ASSERT_EQ(heights->width(), c.texW);
        ASSERT_EQ(heights->height(), c.texH);
        EXPECT_EQ(LiquidSampleCamera::TextureSize(c.width, c.length, c.texSize),
                  glm::ivec2(c.texW, c.texH));
        // World slopes 0.3 along x and −0.2 along z, level at the centre.
        const float ax = 0.3f, az = -0.2f;
        Texture2D plane(c.texW, c.texH, TextureFormat::RGBA32F);
        for (int j = 0; j < c.texH; ++j)
            for (int i = 0; i < c.texW; ++i) {
                const float x = (i + 0.5f) / c.texW * c.width - c.width * 0.5f;
                const float z = (j + 0.5f) / c.texH * c.length - c.length * 0.5f;
                plane.SetPixel(i, j, Color(ax * x + az * z, 0, 0, 1));
            }
        Graphics::Blit(&plane, heights);
        Graphics::Blit(heights, cam->m_NormalMap.get(), cam->m_NormalGenerateMat.get());
        std::vector<float> n(static_cast<size_t>(c.texW * c.texH * 4));
        Graphics::SetRenderTarget(cam->m_NormalMap.get());
        ASSERT_TRUE(Graphics::ReadPixels(0, 0, c.texW, c.texH, true, n.data()));
        const Vec3 want = glm::normalize(Vec3(-ax, 1, -az));
        float worst = 0;
        for (size_t t = 0; t < n.size(); t += 4)
            worst = std::max(worst, glm::length(Vec3(n[t], n[t + 1], n[t + 2]) - want));
        EXPECT_LT(worst, 0.02f) << "largest difference from the plane's normal";
    }
}

}  // namespace
