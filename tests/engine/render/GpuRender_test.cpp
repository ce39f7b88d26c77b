// Pixels drawn by the GLES backend on the offscreen context: lighting, render textures with
// command lists, post-processing, float targets, overridden projections, inverted culling.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "RenderTestSupport.h"
#include "engine/core/Log.h"
#include "engine/physics/PrimitiveColliders.h"
#include "engine/platform/Screen.h"
#include "engine/render/CommandBuffer.h"
#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/gl/GlApi.h"

using namespace zel;
using namespace zel::test;

namespace {

const char* kInvert = R"(
Pass
  Cull Off
  ZTest Always
  ZWrite Off
GLSL
uniform sampler2D _MainTex;
#ifdef ZEL_VERTEX
out vec2 vUV;
void main() { vUV = zel_UV; gl_Position = zel_MatrixMVP * vec4(zel_Position, 1.0); }
#endif
#ifdef ZEL_FRAGMENT
in vec2 vUV;
void main() { vec4 c = texture(_MainTex, vUV); zel_FragColor = vec4(1.0 - c.rgb, 1.0); }
#endif
ENDGLSL
)";

struct Invert : Component {
    std::shared_ptr<Material> mat;
    int calls = 0;
    void OnPostProcess(RenderTexture& src, RenderTexture& dst) override {
        ++calls;
        Graphics::Blit(&src, &dst, mat.get());
    }
};

std::shared_ptr<Material> UnlitColor(const Color& c) {
    auto m = std::make_shared<Material>("Unlit/Color");
    m->SetColor(c);
    return m;
}

GameObject* Quad(HeadlessApp& app, const Color& c, const Vec3& pos = {0, 0, 0}, float size = 1.0f) {
    GameObject* go = CreatePrimitive(app.scene(), PrimitiveType::Quad);
    go->transform().SetPosition(pos);
    go->transform().SetLocalScale(Vec3(size));
    go->GetComponent<MeshRenderer>()->SetSharedMaterial(UnlitColor(c));
    return go;
}

using GpuRender = GpuScene;

// Opaque queue, but the last draw covers the earlier ones: the picture shows the draw order.
const char* kLastDrawWins = R"(
Pass
  Cull Off
  ZTest Always
  ZWrite Off
GLSL
uniform vec4 _Color;
#ifdef ZEL_VERTEX
void main() { gl_Position = zel_MatrixMVP * vec4(zel_Position, 1.0); }
#endif
#ifdef ZEL_FRAGMENT
void main() { zel_FragColor = _Color; }
#endif
ENDGLSL
)";

// Draws of one queue and shader go in the order their materials were made, wherever the
// materials sit in memory, so a build or a run never changes which of two equal-depth
// surfaces shows.
TEST_F(GpuRender, OpaqueDrawsFollowTheOrderTheMaterialsWereMade) {
    auto shader = TestShader("Test/LastDrawWins", kLastDrawWins);
    ASSERT_TRUE(shader);
    const Color red(1, 0, 0), green(0, 1, 0), blue(0, 0, 1);
    // The later material takes the place of a freed one, below the earlier in memory.
    auto spacer = std::make_shared<Material>(shader);
    auto first = std::make_shared<Material>(shader);
    spacer.reset();
    auto second = std::make_shared<Material>(shader);
    first->SetColor(red);
    second->SetColor(green);
    // The renderers are made in the other order.
    GameObject* b = Quad(app, green);
    GameObject* a = Quad(app, red);
    b->GetComponent<MeshRenderer>()->SetSharedMaterial(second);
    a->GetComponent<MeshRenderer>()->SetSharedMaterial(first);
    app.Step();
    ExpectColorNear(Centre(), green, 0.01f, "the later material is drawn last");

    // A copy is a new material, made last.
    auto copy = std::make_shared<Material>(*first);
    copy->SetColor(blue);
    Quad(app, blue)->GetComponent<MeshRenderer>()->SetSharedMaterial(copy);
    app.Step();
    ExpectColorNear(Centre(), blue, 0.01f, "the copy is drawn last");
}

TEST_F(GpuRender, LitCubeFillsTheCentreWithItsShadedColour) {
    GameObject* cube = CreatePrimitive(app.scene(), PrimitiveType::Cube);
    cube->GetComponent<MeshRenderer>()->material()->SetColor(Color(1.0f, 0.5f, 0.0f));
    auto* lightGo = app.Create("Sun");
    auto* light = lightGo->AddComponent<Light>();
    light->intensity = 0.5f;  // shines along +z, straight onto the face the camera sees
    auto* env = app.Create("Env")->AddComponent<RenderSettings>();
    env->ambientLight = Color(0.2f, 0.2f, 0.2f);
    app.Step();
    // albedo × (ambient + light × cos 0) = (1, 0.5, 0) × 0.7
    for (auto [x, y] : {std::pair{16, 16}, {13, 13}, {19, 18}})
        ExpectColorNear(ReadPixel(target.get(), x, y), Color(0.7f, 0.35f, 0.0f), 0.02f, "cube");
    ExpectColorNear(ReadPixel(target.get(), 1, 1), bg, 0.01f, "corner shows the background");

    // Turning the light by 60 degrees halves the direct part.
    lightGo->transform().SetEulerAngles({0, 60, 0});
    app.Step();
    ExpectColorNear(Centre(), Color(0.45f, 0.225f, 0.0f), 0.02f, "light at 60 degrees");
}

TEST_F(GpuRender, DistanceFogBlendsTowardsTheFogColour) {
    GameObject* cube = CreatePrimitive(app.scene(), PrimitiveType::Cube);
    cube->GetComponent<MeshRenderer>()->material()->SetColor(Color(1, 0, 0));
    auto* env = app.Create("Env")->AddComponent<RenderSettings>();
    env->ambientLight = Color(1, 1, 1);  // no light: the cube shows its albedo
    env->fog = true;
    env->fogColor = Color(0, 0, 1);
    env->fogStartDistance = 0;
    env->fogEndDistance = 4;
    app.Step();
    // The face is 2.5 units away: 2.5 / 4 of the way into the fog.
    ExpectColorNear(Centre(), Color(0.375f, 0, 0.625f), 0.02f, "fogged");
    env->fog = false;
    app.Step();
    ExpectColorNear(Centre(), Color(1, 0, 0), 0.02f, "clear");
}

TEST_F(GpuRender, CommandListDrawsAQuadIntoTheCameraTexture) {
    camera->cullingMask = 0;  // the scene itself draws nothing
    camera->backgroundColor = Color::Black();
    Quad(app, Color(1, 0, 0), {0, 0, 0}, 5.0f);  // culled by the mask
    auto cb = std::make_shared<CommandBuffer>("test list");
    cb->DrawMesh(Primitives::Get(PrimitiveType::Quad),
                 math::TRS({0, 0, 0}, Quat(1, 0, 0, 0), Vec3(1)), UnlitColor(Color(0, 1, 0)));
    camera->AddCommandBuffer(CameraEvent::AfterImageEffectsOpaque, cb);
    app.Step();
    ExpectColorNear(Centre(), Color(0, 1, 0), 0.01f, "quad from the list");
    ExpectColorNear(ReadPixel(target.get(), 1, 30), Color::Black(), 0.01f, "outside the quad");

    // Re-recorded lists show only what they hold now.
    cb->Clear();
    cb->ClearRenderTarget(true, true, Color(0, 0, 1));
    app.Step();
    ExpectColorNear(Centre(), Color(0, 0, 1), 0.01f, "cleared by the list");
}

TEST_F(GpuRender, PostProcessInvertsTheImage) {
    auto* inv = camera->gameObject().AddComponent<Invert>();
    inv->mat = std::make_shared<Material>(TestShader("Test/Invert", kInvert));
    camera->backgroundColor = Color(0.2f, 0.4f, 0.6f);
    Quad(app, Color(1.0f, 0.0f, 0.25f));
    app.Step();
    EXPECT_EQ(inv->calls, 1);
    ExpectColorNear(Centre(), Color(0.0f, 1.0f, 0.75f), 0.01f, "inverted quad");
    ExpectColorNear(ReadPixel(target.get(), 1, 1), Color(0.8f, 0.6f, 0.4f), 0.01f, "inverted bg");

    // A camera drawing to the screen goes through a temporary image first.
    camera->SetTargetTexture(nullptr);
    app.Step();
    Color screen = ReadPixel(nullptr, Screen::width() / 2, Screen::height() / 2);
    ExpectColorNear(screen, Color(0.0f, 1.0f, 0.75f), 0.02f, "inverted on screen");
}

TEST_F(GpuRender, HalfFloatTargetKeepsNegativeValues) {
    auto rt = std::make_shared<RenderTexture>(8, 8, 0);
    EXPECT_EQ(rt->format(), TextureFormat::RGBA16F);
    Graphics::SetRenderTarget(rt.get());
    Graphics::ClearRenderTarget(false, true, Color(-1.5f, -0.25f, 2.0f, -3.0f));
    Graphics::SetRenderTarget(rt.get());
    float px[4];
    Graphics::ReadPixels(4, 4, 1, 1, true, px);
    EXPECT_NEAR(px[0], -1.5f, 1e-3f);
    EXPECT_NEAR(px[1], -0.25f, 1e-3f);
    EXPECT_NEAR(px[2], 2.0f, 1e-3f);
    EXPECT_NEAR(px[3], -3.0f, 1e-3f);

    // A shader writing negative colours keeps them too.
    camera->SetTargetTexture(rt);
    Quad(app, Color(-0.5f, 0.1f, -2.0f), {0, 0, 0}, 10.0f);
    app.Step();
    ExpectColorNear(ReadPixel(rt.get(), 4, 4), Color(-0.5f, 0.1f, -2.0f), 1e-3f,
                    "shaded negatives");
}

TEST_F(GpuRender, WithoutFloatTargetsRenderTexturesFallBackToRgba8Once) {
    GpuCaps real = Gpu().caps;
    Gpu().caps.halfFloatTargets = Gpu().caps.floatTargets = false;  // as on many phones
    LogCapture log;
    auto rt = std::make_shared<RenderTexture>(8, 8, 24);
    EXPECT_EQ(rt->format(), TextureFormat::RGBA8);
    auto a = RenderTexture::GetTemporary(8, 8, 24);
    RenderTexture::ReleaseTemporary(a);
    auto b = RenderTexture::GetTemporary(8, 8, 24);  // the pool still serves the asked format
    EXPECT_EQ(a, b);
    RenderTexture::ReleaseTemporary(b);
    camera->SetTargetTexture(rt);
    Quad(app, Color(1.0f, 0.5f, 0.0f), {0, 0, 0}, 10.0f);
    app.Step();
    Gpu().caps = real;
    ExpectColorNear(ReadPixel(rt.get(), 4, 4), Color(1.0f, 0.5f, 0.0f), 0.01f, "drawn");
    int warnings = 0;
    for (const auto& e : log.entries)
        warnings += e.message.find("cannot draw into RGBA16F") != std::string::npos;
    EXPECT_LE(warnings, 1);
    EXPECT_EQ(RenderTexture(4, 4, 0).format(), TextureFormat::RGBA16F);
}

TEST_F(GpuRender, OverriddenProjectionMovesWhatIsDrawn) {
    Quad(app, Color(1, 1, 0), {0, 0, 0}, 0.5f);
    app.Step();
    ExpectColorNear(Centre(), Color(1, 1, 0), 0.01f, "quad in the middle");
    ExpectColorNear(ReadPixel(target.get(), 24, 16), bg, 0.01f, "right of it is empty");

    // Shifting clip space half a screen to the right moves the quad by a quarter of the width.
    Mat4 p = camera->projectionMatrix();
    camera->SetProjectionMatrix(glm::translate(Mat4(1.0f), Vec3(0.5f, 0, 0)) * p);
    app.Step();
    ExpectColorNear(Centre(), bg, 0.01f, "middle is empty now");
    ExpectColorNear(ReadPixel(target.get(), 24, 16), Color(1, 1, 0), 0.01f, "quad moved right");

    camera->ResetProjectionMatrix();
    app.Step();
    ExpectColorNear(Centre(), Color(1, 1, 0), 0.01f, "reset");
}

struct InvertCullingWhileRendering : Component {
    void OnBeforeCameraRender() override { Graphics::SetInvertCulling(true); }
    void OnAfterCameraRender() override { Graphics::SetInvertCulling(false); }
};

TEST_F(GpuRender, InvertedCullingDrawsBackFaces) {
    GameObject* q = Quad(app, Color(0, 1, 1));
    q->transform().SetEulerAngles({0, 180, 0});  // its front now faces away from the camera
    app.Step();
    ExpectColorNear(Centre(), bg, 0.01f, "back face culled");
    camera->gameObject().AddComponent<InvertCullingWhileRendering>();
    app.Step();
    ExpectColorNear(Centre(), Color(0, 1, 1), 0.01f, "back face drawn");
    EXPECT_FALSE(Graphics::invertCulling());
}

TEST_F(GpuRender, BlendShapeMovesDrawnGeometry) {
    auto mesh = std::make_shared<Mesh>(*Primitives::Get(PrimitiveType::Quad));
    std::vector<Vec3> delta(static_cast<size_t>(mesh->vertexCount()), Vec3(0.5f, 0, 0));
    mesh->AddBlendShapeFrame("slide", 100.0f, delta);
    auto* go = app.Create("Skinned");
    go->transform().SetLocalScale(Vec3(0.5f));
    auto* smr = go->AddComponent<SkinnedMeshRenderer>();
    smr->SetSharedMesh(mesh);
    smr->SetSharedMaterial(UnlitColor(Color(1, 0, 1)));
    app.Step();
    ExpectColorNear(Centre(), Color(1, 0, 1), 0.01f, "at weight 0");
    smr->SetBlendShapeWeight(0, 150.0f);  // 0.75 local units, 0.375 world units to the right
    app.Step();
    ExpectColorNear(Centre(), bg, 0.01f, "moved off the centre");
}

}  // namespace

// Each presented frame leaves one fence: however much work a frame queues, it is drawn (a
// fence placed in it is signalled) once the next frame is presented, or at once after
// AwaitLastFrame, which the renderer calls before a frame's first draw; frames keep presenting
// without GL errors.
TEST_F(GpuRender, PresentedFramesWaitForTheFrameBefore) {
    Display& d = GpuDisplay();
    // Enough pixels that the software rasteriser is still busy with a frame right after it is
    // presented, so a frame left queued shows.
    auto big = std::make_shared<RenderTexture>(2048, 2048, 0);
    auto quad = Primitives::Get(PrimitiveType::Quad);
    auto mat = UnlitColor(Color(0.3f, 0.6f, 0.9f));
    const Mat4 fill = glm::scale(Mat4(1.0f), Vec3(2.0f));  // the quad over the whole target
    const long before = d.presentedFrames();
    GLsync earlier = nullptr;
    for (int i = 0; i < 6; ++i) {
        Graphics::SetRenderTarget(big.get());
        Graphics::SetupCamera(Mat4(1.0f), Mat4(1.0f), Vec3(0.0f), 0.1f, 10.0f);
        for (int k = 0; k < 12; ++k) Graphics::DrawMesh(*quad, 0, fill, *mat);
        GLsync mine = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        d.Present();
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "frame " << i;
        if (earlier) {
            EXPECT_NE(glClientWaitSync(earlier, 0, 0), GLenum(GL_TIMEOUT_EXPIRED))
                << "frame " << i - 1 << " still queued after frame " << i << " was presented";
            glDeleteSync(earlier);
        }
        if (i % 2) {
            d.AwaitLastFrame();
            EXPECT_NE(glClientWaitSync(mine, 0, 0), GLenum(GL_TIMEOUT_EXPIRED))
                << "frame " << i << " still drawn after AwaitLastFrame";
        }
        earlier = mine;
    }
    glDeleteSync(earlier);
    EXPECT_EQ(d.presentedFrames() - before, 6);
    EXPECT_LE(d.framesThatWaited(), d.presentedFrames());
}

// A size beyond what the GPU takes never reaches the driver (one such size overran the software
// driver's stack): the texture is refused with its name and size, and the camera drawing into
// it is skipped.
TEST_F(GpuRender, RenderTextureBeyondTheGpuLimitIsRefusedByName) {
    for (int side : {2147483647, 65536, 16385}) {
        SCOPED_TRACE(side);
        LogCapture log;
        for (TextureFormat f : {TextureFormat::RGBA8, TextureFormat::Depth}) {
            auto rt = std::make_shared<RenderTexture>(side, side, 16, f);
            rt->name = "huge";
            EXPECT_FALSE(rt->Create());
            camera->SetTargetTexture(rt);
            app.Step();
        }
        ASSERT_FALSE(log.entries.empty());
        EXPECT_NE(log.entries[0].message.find("render texture 'huge' (" + std::to_string(side) +
                                              "x" + std::to_string(side) + ")"),
                  std::string::npos)
            << log.entries[0].message;
    }
    camera->SetTargetTexture(target);
    app.Step();
    ExpectColorNear(Centre(), bg, 0.01f, "the camera's own target still draws");
}
