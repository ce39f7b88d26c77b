// The sun's shadow light: its camera, its shadow map and the seven globals it publishes before
// each render of its camera.
#include "water/SunLight.h"

#include <gtest/gtest.h>

#include "../engine/render/RenderTestSupport.h"
#include "engine/physics/PrimitiveColliders.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "support/Expect.h"

using namespace zel;
using namespace zel::test;

namespace {

// Fixture with one light whose settings differ from each other, so each published value can be
// traced to its field. Make fills the fields right after AddComponent and before the test's first
// Step, because set-up copies size, aspect, near, far and the shader to the camera and a later
// change to size no longer gets there. Colour, intensity and bias can change between frames.
class Sun : public ::testing::Test {
protected:
    SunLight* Make(GameObject* go) {
        auto* sun = go->AddComponent<SunLight>();
        sun->shadowMapSize = 256;
        sun->bias = 0.004f;
        sun->near = 0.3f;
        sun->far = 100.0f;
        sun->size = 6.0f;
        sun->aspect = 1.5f;
        sun->color = Color(1, 0.5f, 0, 1);
        sun->intensity = 2.0f;
        sun->shadowMapRenderShader = Shader::Find("Hidden/ShadowMapRender");
        return sun;
    }
    HeadlessApp app;
};

// A step renders the light's camera, and the globals left behind are then read back. Two steps
// with different settings tell values that are read afresh from values kept since set-up.
TEST_F(Sun, PublishesTheLightBeforeEachRenderOfItsCamera) {
    GameObject* go = app.Create("Sun");
    go->transform().SetPosition({1, 10, 2});
    go->transform().SetEulerAngles({90, 0, 0});  // forward straight down
    SunLight* sun = Make(go);
    app.Step();
    Camera* cam = sun->m_Camera.get();
    ASSERT_TRUE(cam);
    ExpectVec4(Shader::GetGlobalVector("internalWorldLightPos"), {0, -1, 0, 0}, 1e-5f, "direction");
    // y and z carry near and far as Make sets them. The 0.01 equals 1 / 100 for this far, so
    // another far value means working this line out again.
    ExpectVec4(Shader::GetGlobalVector("internalProjectionParams"), {0.01f, 0.3f, 100, 0.01f},
               1e-5f, "projection params");
    // The colour is multiplied by the intensity: (1, 0.5, 0) × 2 = (2, 1, 0), with alpha left at
    // 1.
    ExpectVec4(Shader::GetGlobalVector("internalWorldLightColor"), {2, 1, 0, 1}, 1e-5f, "colour");
    EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("internalBias"), 0.004f);
    EXPECT_EQ(Shader::GetGlobalMatrix("internalWorldLightMV"), cam->worldToCameraMatrix());
    // Despite its name this global holds the projection alone, without the view. A shader needs
    // internalWorldLightMV as well to take a world point to the light's clip space.
    EXPECT_EQ(Shader::GetGlobalMatrix("internalWorldLightVP"), cam->projectionMatrix());
    EXPECT_EQ(Shader::GetGlobalTexture("internalShadowMap"), sun->m_ShadowMap);

    // Colour, intensity and bias are read afresh; the matrices follow the object; alpha is never
    // scaled.
    sun->color = Color(0.5f, 0.5f, 1, 0.25f);
    sun->intensity = 4.0f;
    sun->bias = 0.01f;
    go->transform().SetPosition({-3, 8, 0});
    app.Step();
    // (0.5, 0.5, 1) × 4 = (2, 2, 4). Alpha stays 0.25; scaled along with the rest it would be 1.
    ExpectVec4(Shader::GetGlobalVector("internalWorldLightColor"), {2, 2, 4, 0.25f}, 1e-5f,
               "colour");
    EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("internalBias"), 0.01f);
    EXPECT_EQ(Shader::GetGlobalMatrix("internalWorldLightMV"), cam->worldToCameraMatrix());
    // The view matrix takes the camera's own position to the origin, so moving the object must
    // move this result with it.
    ExpectVec4(Shader::GetGlobalMatrix("internalWorldLightMV") * Vec4(-3, 8, 0, 1), {0, 0, 0, 1},
               1e-5f, "the light camera sits on the object");
}

// The camera is added before the light and given an odd mask and depth, so the checks can tell
// what set-up keeps (the mask) from what it overwrites (depth 3 becomes 0).
TEST_F(Sun, SetsUpItsCameraAndShadowMapOnce) {
    GameObject* go = app.Create("Sun");
    auto* existing = go->AddComponent<Camera>();
    existing->cullingMask = 0x5;
    existing->depth = 3;
    SunLight* sun = Make(go);
    app.Step();
    EXPECT_EQ(sun->m_Camera.get(), existing) << "the camera on the object is reused";
    EXPECT_EQ(existing->cullingMask, 0x5u) << "and its culling mask left alone";
    EXPECT_EQ(existing->depth, 0.0f);
    EXPECT_TRUE(existing->orthographic);
    EXPECT_FLOAT_EQ(existing->orthographicSize, 6.0f);
    EXPECT_FLOAT_EQ(existing->aspect(), 1.5f);
    EXPECT_FLOAT_EQ(existing->nearClipPlane, 0.3f);
    EXPECT_FLOAT_EQ(existing->farClipPlane, 100.0f);
    EXPECT_EQ(existing->clearFlags, CameraClearFlags::SolidColor);
    // Texels that no caster covers keep this clear value, with red at 1.
    EXPECT_EQ(existing->backgroundColor, Color(1, 1, 1, 0));
    EXPECT_EQ(existing->replacementShader(), sun->shadowMapRenderShader);
    EXPECT_EQ(existing->replacementTag(), "RenderType");
    ASSERT_TRUE(sun->m_ShadowMap);
    EXPECT_EQ(sun->m_ShadowMap->width(), 256);
    EXPECT_EQ(sun->m_ShadowMap->height(), 256);
    EXPECT_EQ(sun->m_ShadowMap->depth(), 16);
    EXPECT_EQ(sun->m_ShadowMap->format(), RenderTexture::kDefaultFormat);
    EXPECT_EQ(existing->targetTexture(), sun->m_ShadowMap);

    // Set-up does nothing for parts that exist, and the scene data reaches the camera only there.
    auto map = sun->m_ShadowMap;
    // The local map pointer keeps the first texture alive, so a replacement could not reuse its
    // address and pass the comparison below. A size of 20 that reached the camera would show up as
    // a changed orthographicSize.
    sun->size = 20.0f;
    sun->InitRenderTarget();
    EXPECT_EQ(sun->m_ShadowMap, map);
    EXPECT_FLOAT_EQ(existing->orthographicSize, 6.0f);
}

TEST_F(Sun, WithoutACameraOneIsAddedAndTheMapGoesWithTheComponent) {
    GameObject* go = app.Create("Sun");
    SunLight* sun = Make(go);
    app.Step();
    ASSERT_TRUE(sun->m_Camera);
    EXPECT_EQ(sun->m_Camera.get(), go->GetComponent<Camera>());
    EXPECT_EQ(sun->m_Camera->cullingMask, 0xFFFFFFFFu);
    // A weak pointer watches the map without owning it. Expiry after the step shows that no owner
    // is left, a camera's target included. The raw sun pointer must not be used once the component
    // is destroyed.
    std::weak_ptr<RenderTexture> map = sun->m_ShadowMap;
    Shader::SetGlobalTexture("internalShadowMap", nullptr);  // the only other holder
    app.scene().Destroy(sun);
    app.Step();
    EXPECT_TRUE(map.expired());
}

}  // namespace

namespace {

// On the GPU: a cube over a floor, both drawn with the underwater receiving shader, lit by a sun
// falling steeply towards +z; a camera straight above looks at the floor beside the cube.
TEST(SunShadow, TheFloorIsDarkWhereTheCubeHidesTheSun) {
    // The pitch of 60° makes the light travel along (0, −0.866, 0.5), which moves it 0.577 along z
    // for each unit it falls. A cube of side 1 centred at height 1.5 then shades the floor from
    // about z = 0.08 to z = 1.65.
    GpuDisplay();
    HeadlessApp app;
    auto receiver = std::make_shared<Material>("Water/Underwater");
    receiver->SetColor(Color(1, 1, 1, 1));
    // With caustics off, the brightness of the floor differs only through the sun and its shadow.
    receiver->SetFloat("_CausticStrength", 0.0f);
    GameObject* floor = CreatePrimitive(app.scene(), PrimitiveType::Plane, "Floor");
    floor->GetComponent<MeshRenderer>()->SetSharedMaterial(receiver);
    GameObject* cube = CreatePrimitive(app.scene(), PrimitiveType::Cube, "Cube");
    cube->transform().SetPosition({0, 1.5f, 0});
    cube->GetComponent<MeshRenderer>()->SetSharedMaterial(receiver);

    GameObject* sunGo = app.Create("Sun");
    sunGo->transform().SetEulerAngles({60, 0, 0});
    // Backing off 10 units against the forward direction puts the origin on the light's view axis
    // at depth 10, the middle of the range up to far = 20. The rotation has to be set first, since
    // Forward reads it.
    sunGo->transform().SetPosition(-sunGo->transform().Forward() * 10.0f);
    auto* sun = sunGo->AddComponent<SunLight>();
    sun->shadowMapSize = 256;
    sun->bias = 0.005f;
    sun->near = 0.3f;
    sun->far = 20.0f;
    sun->size = 6.0f;
    sun->aspect = 1.0f;
    sun->color = Color(1, 1, 1, 1);
    sun->intensity = 1.0f;
    sun->shadowMapRenderShader = Shader::Find("Hidden/ShadowMapRender");

    GameObject* camGo = app.Create("Main");
    camGo->transform().SetPosition({0, 8, 0});
    camGo->transform().SetEulerAngles({90, 0, 0});
    auto* cam = camGo->AddComponent<Camera>();
    cam->depth = 1;  // after the light camera
    auto image = std::make_shared<RenderTexture>(64, 64, 24);
    cam->SetTargetTexture(image);
    app.Step(1.0f / 60, 2);
    // Viewport coordinates from 0 to 1 are scaled to the 64-pixel image without clamping, so the
    // point must be in view. Material and sun are both white, so red alone measures the
    // brightness.
    auto at = [&](const Vec3& world) {
        Vec3 v = cam->WorldToViewportPoint(world);
        return ReadPixel(image.get(), static_cast<int>(v.x * 64), static_cast<int>(v.y * 64)).r;
    };
    // z = 1.2 lies inside the shadow, yet outside the floor area the cube covers when seen from
    // height 8 (up to about 0.67). z = −1.5 is on the sunward side, and x = 2.5 is beside the
    // shadow at the same z.
    float shadowed = at({0, 0, 1.2f}), lit = at({0, 0, -1.5f}), litSide = at({2.5f, 0, 1.2f});
    EXPECT_GT(lit, 0.3f);
    EXPECT_NEAR(litSide, lit, 0.05f);
    // The limit is relative to the lit floor in the same picture, so it does not depend on the
    // overall brightness.
    EXPECT_LT(shadowed, lit * 0.6f) << "shadowed " << shadowed << ", lit " << lit;
}

}  // namespace
