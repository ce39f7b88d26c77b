// Caustics and volume light: what the two components publish and own, and on the GPU the caustic
// map that still and focusing water make.
#include "water/CausticRenderer.h"

#include <gtest/gtest.h>

#include <tuple>

#include "../engine/render/RenderTestSupport.h"
#include "engine/render/CommandBuffer.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Scene.h"
#include "support/Expect.h"
#include "water/WaterVolumeLightRenderer.h"

using namespace zel;
using namespace zel::test;

namespace {

// Fields are filled in after AddComponent but before the caller's first step, which is when the
// component builds its map, camera and grid from them. The 90 degree pitch lays the object's local
// XY plane on the world's XZ plane, so width runs along world x and length along world z.
CausticRenderer* Caustics(HeadlessApp& app, const Vec3& at, float width, float length) {
    GameObject* go = app.Create("Caustics");
    go->transform().SetPosition(at);
    go->transform().SetEulerAngles({90, 0, 0});  // looking straight down
    auto* c = go->AddComponent<CausticRenderer>();
    c->geometryCellSize = 0.25f;
    c->width = width;
    c->length = length;
    c->causticDepthRange = {0.5f, 4.0f};
    c->material = std::make_shared<Material>("Water/Caustic");
    c->material->SetFloat("_FloorDepth", 2.0f);
    c->material->SetFloat("_RefractionRatio", 0.75f);
    return c;
}

TEST(Caustics, PublishesThePlaneRangeMapAndItsNumbers) {
    HeadlessApp app;
    CausticRenderer* c = Caustics(app, {2, -1, 3}, 10, 6);
    app.Step();
    // The plane is an up normal with the object's height in w: y = -1 gives -1 here, and y = 0.5
    // gives 0.5 after the move.
    ExpectVec4(Shader::GetGlobalVector("_CausticPlane"), {0, 1, 0, -1}, 1e-5f, "plane");
    // Centre x and z, then half the width and half the length: 10 by 6 at (2, 3) gives (2, 3, 5,
    // 3).
    ExpectVec4(Shader::GetGlobalVector("_CausticRange"), {2, 3, 5, 3}, 1e-5f, "range");
    ExpectVec4(Shader::GetGlobalVector("_CausticDepthRange"), {0.5f, 4, 0, 0}, 1e-5f,
               "depth range");
    EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("_CausticIntensity"), 1.0f) << "the default";
    ASSERT_TRUE(c->m_RenderTexture);
    EXPECT_EQ(Shader::GetGlobalTexture("_CausticMap"), c->m_RenderTexture);
    EXPECT_EQ(c->m_RenderTexture->name, "[Caustic]");
    // 40 cells along the longer side: 128 texels, two a cell.
    EXPECT_EQ(c->m_RenderTexture->width(), 128);
    EXPECT_EQ(c->m_RenderTexture->height(), 128);
    // The results fit two texels per cell along the longer side, rounded up to a power of two and
    // kept within 64 to 512. 8 / 0.08 is 100 cells, 200 texels, so 256; 1 / 0.5 needs only 4 and
    // gets 64; 30 / 0.05 needs 1200 and gets 512. In the last case the length is the longer side:
    // 120 cells, 240 texels, 256.
    for (auto [w, l, cell, size] : {std::tuple{8.0f, 8.0f, 0.08f, 256},
                                    {1.0f, 1.0f, 0.5f, 64},
                                    {30.0f, 8.0f, 0.05f, 512},
                                    {4.0f, 12.0f, 0.1f, 256}})
        EXPECT_EQ(CausticRenderer::MapSize(w, l, cell), size) << w << " x " << l << " / " << cell;
    EXPECT_EQ(c->m_RenderTexture->depth(), 16);

    Camera* cam = c->m_Camera.get();
    ASSERT_TRUE(cam);
    // The aspect comes from the rectangle, not from the square map, so a texel covers more world
    // along x than along z.
    EXPECT_FLOAT_EQ(cam->aspect(), 10.0f / 6.0f);
    EXPECT_FLOAT_EQ(cam->nearClipPlane, -5.0f);
    EXPECT_FLOAT_EQ(cam->farClipPlane, 5.0f);
    EXPECT_TRUE(cam->orthographic);
    // Half the length, 6 / 2. Multiplied by the aspect it gives 5, half the width, so the view
    // covers the rectangle exactly.
    EXPECT_FLOAT_EQ(cam->orthographicSize, 3.0f);
    // With an empty mask the camera draws no scene objects; the map's content comes from the
    // command buffer alone.
    EXPECT_EQ(cam->cullingMask, 0u);
    EXPECT_FALSE(cam->allowHDR);
    EXPECT_EQ(cam->backgroundColor, Color::Black());
    EXPECT_EQ(cam->targetTexture(), c->m_RenderTexture);

    ASSERT_EQ(cam->commandBuffers().size(), 1u);
    EXPECT_EQ(cam->commandBuffers()[0].first, CameraEvent::AfterImageEffectsOpaque);
    EXPECT_EQ(cam->commandBuffers()[0].second, c->m_CommandBuffer);
    EXPECT_EQ(c->m_CommandBuffer->name, "[Caustic CB]");
    // Re-armed after the render: clear, target, the grid at the object's position.
    const auto& cmds = c->m_CommandBuffer->commands();
    // Exactly three commands: the buffer must be refilled for each render, not appended to.
    ASSERT_EQ(cmds.size(), 3u);
    EXPECT_EQ(cmds[0].op, CommandBuffer::Op::ClearTarget);
    EXPECT_TRUE(cmds[0].clearDepth && cmds[0].clearColor);
    EXPECT_EQ(cmds[1].op, CommandBuffer::Op::SetTarget);
    EXPECT_EQ(cmds[1].target, c->m_RenderTexture);
    EXPECT_EQ(cmds[2].op, CommandBuffer::Op::DrawMesh);
    EXPECT_EQ(cmds[2].mesh, c->m_Mesh);
    EXPECT_EQ(cmds[2].material, c->material);
    EXPECT_EQ(cmds[2].pass, -1);
    // Column 3 of the matrix holds the translation.
    ExpectVec4(cmds[2].matrix[3], {2, -1, 3, 1}, 1e-5f, "grid placed at the object");
    // 10 / 0.25 is 40 cells and 6 / 0.25 is 24, and a grid has one more vertex than cells along
    // each side.
    EXPECT_EQ(c->m_Mesh->vertexCount(), 41 * 25);

    // Moving the object moves the rectangle and the grid from the next render on.
    c->causticIntensity = 2.5f;
    c->transform().SetPosition({-4, 0.5f, 1});
    app.Step();
    ExpectVec4(Shader::GetGlobalVector("_CausticPlane"), {0, 1, 0, 0.5f}, 1e-5f, "moved plane");
    ExpectVec4(Shader::GetGlobalVector("_CausticRange"), {-4, 1, 5, 3}, 1e-5f, "moved range");
    EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("_CausticIntensity"), 2.5f);
    ExpectVec4(c->m_CommandBuffer->commands()[2].matrix[3], {-4, 0.5f, 1, 1}, 1e-5f, "moved grid");
}

// Only the component is destroyed, not its object. The camera is read afterwards, so it must have
// been handed back without the command buffer and target it was lent.
TEST(Caustics, GivesEverythingBackWhenDestroyed) {
    HeadlessApp app;
    CausticRenderer* c = Caustics(app, {0, 0, 0}, 4, 4);
    app.Step();
    Camera* cam = c->m_Camera.get();
    // Counted while the map is still borrowed. The count does not change on release, so it covers
    // textures in use as well as free ones.
    int pooled = RenderTexture::temporaryPoolSize();
    const int size = c->m_RenderTexture->width();
    app.scene().Destroy(c);
    app.Step();
    EXPECT_TRUE(cam->commandBuffers().empty());
    EXPECT_FALSE(cam->targetTexture());
    // Back in the pool for someone else: borrowing the same size finds it.
    EXPECT_EQ(RenderTexture::temporaryPoolSize(), pooled);
    // If the renderer had kept its map, this request would have to create a new texture and the
    // count would grow.
    auto again = RenderTexture::GetTemporary(size, size, 16);
    EXPECT_EQ(RenderTexture::temporaryPoolSize(), pooled);
    RenderTexture::ReleaseTemporary(again);
}

TEST(VolumeLight, BuildsTheWallsAndPutsTheBoxOnTheMaterialItself) {
    HeadlessApp app;
    GameObject* go = app.Create("Volume");
    // Added before the volume component, which must adopt this renderer. No mesh filter is added,
    // so the component has to supply one.
    auto* existing = go->AddComponent<MeshRenderer>();
    auto* v = go->AddComponent<WaterVolumeLightRenderer>();
    v->geometryCellSize = 1;
    v->width = 4;
    v->length = 2;
    v->depth = 3;
    v->material = std::make_shared<Material>("Water/VolumeLight");
    app.Step();
    EXPECT_EQ(v->m_MeshRenderer.get(), existing);
    ASSERT_TRUE(v->m_MeshFilter);
    EXPECT_EQ(v->m_MeshFilter->sharedMesh(), v->m_waterBodyMesh);
    // The count fits walls split along the perimeter only: 5 columns on each of two sides and 3 on
    // each of the other two make 16, times a top and a bottom row.
    EXPECT_EQ(v->m_waterBodyMesh->vertexCount(), 32);
    // The very same material object, not a copy, so the bounds checked below are visible to
    // whoever else holds it.
    EXPECT_EQ(existing->sharedMaterial(), v->material);
    // The object sits at the water surface and the depth extends downward, so y runs from -3 to 0
    // while x and z are centred on the object.
    ExpectVec4(v->material->GetVector("_BoundsMin"), {-2, -3, -1, 0}, 1e-5f, "min");
    ExpectVec4(v->material->GetVector("_BoundsMax"), {2, 0, 1, 0}, 1e-5f, "max");
    ExpectVec4(v->material->GetVector("_WaterPlane"), {0, 1, 0, 0}, 1e-5f, "plane");

    // Moving the object moves the walls, not the published box.
    go->transform().SetPosition({5, 1, 0});
    app.Step();
    ExpectVec4(v->material->GetVector("_BoundsMin"), {-2, -3, -1, 0}, 1e-5f, "min after the move");
    // The walls follow through the renderer's draw matrix, whose column 3 is the translation.
    EXPECT_FLOAT_EQ(existing->drawMatrix()[3].x, 5.0f);
}

TEST(VolumeLight, PublishesTheBoxAroundAnOffsetObject) {
    HeadlessApp app;
    GameObject* go = app.Create("Volume");
    go->transform().SetPosition({1, 2, -3});
    auto* v = go->AddComponent<WaterVolumeLightRenderer>();
    v->geometryCellSize = 0.5f;
    v->width = 10;
    v->length = 6;
    v->depth = 2;
    v->material = std::make_shared<Material>("Water/VolumeLight");
    app.Step();
    ASSERT_TRUE(go->GetComponent<MeshFilter>());
    // Worked from the position (1, 2, -3): x is 1 - 5 to 1 + 5, y is 2 - 2 to 2, and z is -3 - 3
    // to -3 + 3.
    ExpectVec4(v->material->GetVector("_BoundsMin"), {-4, 0, -6, 0}, 1e-5f, "min");
    ExpectVec4(v->material->GetVector("_BoundsMax"), {6, 2, 0, 0}, 1e-5f, "max");
    ExpectVec4(v->material->GetVector("_WaterPlane"), {0, 1, 0, 2}, 1e-5f, "plane");
}

// On the GPU, with a 10 × 6 rectangle at the origin and a hand-made normal map.
class CausticMap : public ::testing::Test {
protected:
    void SetUp() override {
        GpuDisplay();
        // Minimum x and z followed by maximum x and z, matching the 10 by 6 rectangle built below,
        // so the normal map and the caustic map cover the same ground.
        Shader::SetGlobalVector("_LiquidArea", Vec4(-5, -3, 5, 3));
        Shader::SetGlobalVector("internalWorldLightPos", Vec4(0, -1, 0, 0));
        // A float format keeps the negative x and z components, so normals are stored as they are,
        // without packing into 0..1.
        normals = std::make_shared<Texture2D>(64, 64, TextureFormat::RGBA32F);
        normals->SetWrapMode(WrapMode::Clamp);
        caustics = Caustics(app, {0, 0, 0}, 10, 6);
    }
    // Shader globals outlive a single test, so they are cleared to keep this normal map and light
    // out of the next one.
    void TearDown() override { Shader::globals().Clear(); }
    // Normals tilted outward around (0, 0) by `k` per unit: a lens that gathers the light.
    void Bump(float k) {
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                // World position of the texel's centre: x = 0 gives about -4.92 and x = 63 gives
                // about 4.92.
                float wx = (x + 0.5f) / 64 * 10 - 5, wz = (y + 0.5f) / 64 * 6 - 3;
                // The tilt fades with distance, to about 0.37 one unit out and practically nothing
                // near the corners. With k = 0 each normal is straight up, which is still water.
                float fall = std::exp(-(wx * wx + wz * wz));
                Vec3 n = glm::normalize(Vec3(k * wx * fall, 1, k * wz * fall));
                normals->SetPixel(x, y, Color(n.x, n.y, n.z, 1));
            }
        normals->Apply();
        Shader::SetGlobalTexture("_LiquidNormalMap", normals);
    }
    // The map's gain at a world point of the rectangle.
    float Gain(float wx, float wz) {
        const float size = static_cast<float>(caustics->m_RenderTexture->width());
        // For a 128 texel map, x = 0 lands on texel 64 and z = -2.6 on row 8. The point must lie
        // below x = 5 and z = 3, as those edges already map to 128, one past the end.
        int px = static_cast<int>((wx + 5) / 10 * size), py = static_cast<int>((wz + 3) / 6 * size);
        return ReadPixel(caustics->m_RenderTexture.get(), px, py).r;
    }
    HeadlessApp app;
    std::shared_ptr<Texture2D> normals;
    CausticRenderer* caustics = nullptr;
};

TEST_F(CausticMap, StillWaterGivesEvenLightAndFocusingWaterGathersIt) {
    Bump(0.0f);
    app.Step();
    EXPECT_EQ(Gain(0, 0), 0.0f) << "the first render has nothing to draw: the clear colour";
    // The commands are recorded after a render and run in the next one, so the grid first appears
    // in the second step.
    app.Step();
    EXPECT_NEAR(Gain(0, 0), 1.0f, 0.02f);
    EXPECT_NEAR(Gain(-3.7f, 2.1f), 1.0f, 0.02f);
    EXPECT_NEAR(Gain(4.5f, -2.6f), 1.0f, 0.02f);

    Bump(0.6f);
    // One step is enough this time: the buffer is already armed, and the new normals reach the
    // shader through the global texture when it draws.
    app.Step();
    EXPECT_GT(Gain(0, 0), 1.5f) << "light gathered under the lens";
    EXPECT_LT(Gain(1.3f, 0), 0.95f) << "and taken from around it";
    // Here the squared distance is 26.5, so the bump's tilt has vanished and the gain must stay at
    // the still-water value.
    EXPECT_NEAR(Gain(-4.5f, 2.5f), 1.0f, 0.05f) << "still water further away";
}

}  // namespace
