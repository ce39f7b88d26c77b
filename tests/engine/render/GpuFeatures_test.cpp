// Pixels for the features effects are built on: replacement shaders chosen by tag, global shader
// values, the camera depth texture, gizmo lines, and a feedback loop of a depth-only camera whose
// command list draws into its own target and whose post-process writes the next state.
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "engine/core/Log.h"
#include "engine/physics/PrimitiveColliders.h"
#include "engine/platform/Screen.h"
#include "engine/render/CommandBuffer.h"
#include "engine/render/Gizmos.h"
#include "engine/render/GpuDevice.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderModule.h"

using namespace zel;
using namespace zel::test;

namespace {

// Two passes tagged by RenderType: opaque things draw blue, transparent ones white.
const char* kReplacement = R"(
Pass
  Tags RenderType=Opaque
GLSL
#ifdef ZEL_VERTEX
void main() { gl_Position = zel_MatrixMVP * vec4(zel_Position, 1.0); }
#endif
#ifdef ZEL_FRAGMENT
void main() { zel_FragColor = vec4(0.0, 0.0, 1.0, 1.0); }
#endif
ENDGLSL
Pass
  Tags RenderType=Transparent
GLSL
#ifdef ZEL_VERTEX
void main() { gl_Position = zel_MatrixMVP * vec4(zel_Position, 1.0); }
#endif
#ifdef ZEL_FRAGMENT
void main() { zel_FragColor = vec4(1.0); }
#endif
ENDGLSL
)";

// Colour from a global value (no material value of that name).
const char* kGlobalTint = R"(
Tags RenderType=Opaque
Pass
GLSL
uniform vec4 _TestTint;
#ifdef ZEL_VERTEX
void main() { gl_Position = zel_MatrixMVP * vec4(zel_Position, 1.0); }
#endif
#ifdef ZEL_FRAGMENT
void main() { zel_FragColor = _TestTint; }
#endif
ENDGLSL
)";

// Source plus a quarter in green, keeping red: one "step" of a feedback simulation.
const char* kStep = R"(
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
void main() { vec4 c = texture(_MainTex, vUV); zel_FragColor = vec4(c.r, c.g + 0.25, 0.0, 1.0); }
#endif
ENDGLSL
)";

GameObject* QuadWith(HeadlessApp& app, std::shared_ptr<Material> m, const Vec3& pos, float size) {
    GameObject* go = CreatePrimitive(app.scene(), PrimitiveType::Quad);
    go->transform().SetPosition(pos);
    go->transform().SetLocalScale(Vec3(size));
    go->GetComponent<MeshRenderer>()->SetSharedMaterial(std::move(m));
    return go;
}

std::shared_ptr<Material> Colour(const char* shader, const Color& c) {
    auto m = std::make_shared<Material>(shader);
    m->SetColor(c);
    return m;
}

using GpuFeatures = GpuScene;

TEST_F(GpuFeatures, ReplacementShaderPicksPassesByTagAndSkipsUntagged) {
    auto untagged = std::make_shared<Material>(TestShader("Test/NoTag", R"(
Pass
GLSL
#ifdef ZEL_VERTEX
void main() { gl_Position = zel_MatrixMVP * vec4(zel_Position, 1.0); }
#endif
#ifdef ZEL_FRAGMENT
void main() { zel_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }
#endif
ENDGLSL
)"));
    QuadWith(app, Colour("Lit", Color(1, 1, 0)), {-0.6f, 0, 0}, 0.5f);  // Opaque
    QuadWith(app, Colour("Unlit/Transparent", Color(1, 0, 0, 1)), {0.6f, 0, 0},
             0.5f);  // Transparent
    QuadWith(app, untagged, {0, 0.6f, 0}, 0.5f);
    camera->SetReplacementShader(TestShader("Test/Replace", kReplacement), "RenderType");
    app.Step();
    auto px = [&](const Vec3& p) {
        Vec3 s = camera->WorldToViewportPoint(p);
        return ReadPixel(target.get(), static_cast<int>(s.x * 32), static_cast<int>(s.y * 32));
    };
    ExpectColorNear(px({-0.6f, 0, 0}), Color(0, 0, 1), 0.01f, "opaque pass");
    ExpectColorNear(px({0.6f, 0, 0}), Color(1, 1, 1), 0.01f, "transparent pass");
    ExpectColorNear(px({0, 0.6f, 0}), bg, 0.01f, "no RenderType tag: not drawn");

    camera->ResetReplacementShader();
    app.Step();
    ExpectColorNear(px({0, 0.6f, 0}), Color(1, 0, 0), 0.01f, "own shader again");
}

TEST_F(GpuFeatures, GlobalValuesReachEveryMaterialWithoutItsOwn) {
    auto shader = TestShader("Test/GlobalTint", kGlobalTint);
    QuadWith(app, std::make_shared<Material>(shader), {0, 0, 0}, 1.0f);
    Shader::SetGlobalVector("_TestTint", Vec4(0.25f, 0.5f, 0.75f, 1.0f));
    app.Step();
    ExpectColorNear(Centre(), Color(0.25f, 0.5f, 0.75f), 0.01f, "global");
    // A material's own value wins over the global one.
    auto own = std::make_shared<Material>(shader);
    own->SetVector("_TestTint", Vec4(1, 0, 0, 1));
    QuadWith(app, own, {0, 0, -0.5f}, 0.3f);
    app.Step();
    ExpectColorNear(Centre(), Color(1, 0, 0), 0.01f, "material value");
}

// Drawn after the opaque pass: what lies behind, as eye distance over the far plane.
const char* kDepthReader = R"(
Tags Queue=Transparent RenderType=Transparent
Pass
  ZTest Always
  ZWrite Off
GLSL
uniform sampler2D _CameraDepthTexture;
#ifdef ZEL_VERTEX
void main() { gl_Position = zel_MatrixMVP * vec4(zel_Position, 1.0); }
#endif
#ifdef ZEL_FRAGMENT
void main() {
    vec2 uv = gl_FragCoord.xy / vec2(textureSize(_CameraDepthTexture, 0));
    float d = zel_LinearEyeDepth(texture(_CameraDepthTexture, uv).r) * zel_ProjectionParams.w;
    zel_FragColor = vec4(d, d, d, 1.0);
}
#endif
ENDGLSL
)";

TEST_F(GpuFeatures, DepthTextureIsTheOpaquePassesDepthWithoutASecondDraw) {
    camera->farClipPlane = 10;
    for (int i = 0; i < 4; ++i)  // 5 units away, side by side
        QuadWith(app, Colour("Unlit/Color", Color(1, 1, 1)), {i * 0.25f - 0.375f, 0, 2}, 0.25f);
    app.Step();
    long plain = app.world().Module<RenderModule>().drawCallsLastFrame();
    QuadWith(app, std::make_shared<Material>(TestShader("Test/DepthReader", kDepthReader)),
             {0, 0, 0}, 10.0f);
    camera->depthTextureMode = DepthTextureMode::Depth;
    app.Step();
    EXPECT_NEAR(Centre().r, 0.5f, 0.01f) << "5 of 10 units";
    EXPECT_NEAR(ReadPixel(target.get(), 0, 0).r, 1.0f, 0.01f) << "nothing there: far";
    // The opaque quads were drawn once; only the reader came on top.
    EXPECT_EQ(app.world().Module<RenderModule>().drawCallsLastFrame(), plain + 1);
    // A camera drawing to the screen gets one too, and the screen still shows its image.
    camera->SetTargetTexture(nullptr);
    app.Step();
    Color c = ReadPixel(nullptr, Screen::width() / 2, Screen::height() / 2);
    EXPECT_NEAR(c.r, 0.5f, 0.02f);
}

// Asked for but read by nothing: the camera draws straight to its target, no image aside, no
// copy; a reader in a transparent material or in a command list after the opaque pass brings it.
TEST_F(GpuFeatures, DepthTextureIsMadeOnlyWhenSomethingDrawnSamplesIt) {
    camera->SetTargetTexture(nullptr);
    camera->depthTextureMode = DepthTextureMode::Depth;
    camera->farClipPlane = 10;
    QuadWith(app, Colour("Unlit/Color", Color(1, 1, 1)), {0, 0, 2}, 0.5f);
    RenderTexture::ClearTemporaryPool();
    app.Step();
    EXPECT_EQ(RenderTexture::temporaryPoolSize(), 0);
    EXPECT_FALSE(Shader::GetGlobalTexture("_CameraDepthTexture"));
    EXPECT_NEAR(ReadPixel(nullptr, Screen::width() / 2, Screen::height() / 2).r, 1.0f, 0.02f);

    auto reader = std::make_shared<Material>(TestShader("Test/DepthReader", kDepthReader));
    auto cb = std::make_shared<CommandBuffer>();
    cb->DrawMesh(Primitives::Get(PrimitiveType::Quad), glm::scale(Mat4(1.0f), Vec3(10.0f)), reader);
    camera->AddCommandBuffer(CameraEvent::AfterForwardOpaque, cb);  // before the copy: no use
    app.Step();
    EXPECT_EQ(RenderTexture::temporaryPoolSize(), 0);
    camera->RemoveAllCommandBuffers();
    camera->AddCommandBuffer(CameraEvent::AfterForwardAlpha, cb);
    app.Step();
    EXPECT_GT(RenderTexture::temporaryPoolSize(), 0);
    EXPECT_TRUE(Shader::GetGlobalTexture("_CameraDepthTexture"));
    // The quad is 5 of the 10 units away; the reader drew it over the copied picture.
    EXPECT_NEAR(ReadPixel(nullptr, Screen::width() / 2, Screen::height() / 2).r, 0.5f, 0.02f);
}

TEST_F(GpuFeatures, GizmoLinesShowOnScreenCamerasWhenSwitchedOn) {
    camera->SetTargetTexture(nullptr);
    camera->backgroundColor = Color::Black();
    int w = Screen::width(), h = Screen::height();
    auto line = [] {
        Gizmos::color = Color(0, 1, 0);
        Gizmos::DrawLine({-5, 0, 0}, {5, 0, 0});  // across the middle
    };
    line();
    app.Step();
    EXPECT_LT(ReadPixel(nullptr, w / 2, h / 2).g, 0.1f) << "off by default";
    EXPECT_EQ(Gizmos::lineCount(), 0u) << "the queue empties every frame";
    Gizmos::SetEnabled(true);
    line();
    app.Step();
    Gizmos::SetEnabled(false);
    float g = std::max(ReadPixel(nullptr, w / 2, h / 2).g, ReadPixel(nullptr, w / 2, h / 2 - 1).g);
    EXPECT_GT(g, 0.9f);
}

// A camera that clears only depth, draws queued geometry into its own target through a command
// list, then post-processes its image into the next state, the way a GPU simulation runs.
struct Stepper : Component {
    std::shared_ptr<CommandBuffer> cb;
    std::shared_ptr<RenderTexture> cur, copy;
    std::shared_ptr<Material> step;
    std::vector<std::string> order;
    void OnAfterCameraRender() override {
        order.push_back("after");
        cb->Clear();
        cb->ClearRenderTarget(true, false, Color::Black());
        cb->SetRenderTarget(cur);
    }
    void OnPostProcess(RenderTexture& src, RenderTexture& dst) override {
        order.push_back(&dst == cur.get() ? "post into target" : "post elsewhere");
        Graphics::Blit(&src, &dst, step.get());
        Graphics::Blit(&dst, copy.get());
    }
};

TEST_F(GpuFeatures, DepthOnlyCameraFeedsItsImageBackThroughCommandListAndPostProcess) {
    camera->cullingMask = 0;
    camera->clearFlags = CameraClearFlags::Depth;
    camera->orthographic = true;
    camera->orthographicSize = 1;
    auto cur = RenderTexture::GetTemporary(32, 32, 16);
    cur->name = "[Cur]";
    Graphics::SetRenderTarget(cur.get());
    Graphics::ClearRenderTarget(false, true, Color::Clear());
    camera->SetTargetTexture(cur);
    auto* st = camera->gameObject().AddComponent<Stepper>();
    st->cur = cur;
    st->copy = std::make_shared<RenderTexture>(32, 32, 0);
    st->step = std::make_shared<Material>(TestShader("Test/Step", kStep));
    st->cb = std::make_shared<CommandBuffer>();
    camera->AddCommandBuffer(CameraEvent::AfterImageEffectsOpaque, st->cb);
    GameObject* blob = QuadWith(app, Colour("Unlit/Color", Color(1, 0, 0)), {0, 0, 0}, 0.5f);
    blob->SetActive(false);  // drawn only through the command list

    app.Step();  // first render: the list is still empty
    ExpectColorNear(ReadPixel(cur.get(), 16, 16), Color(0, 0.25f, 0), 0.01f, "one step");
    // Queue a disturbance for the next render, as an object that moved would.
    st->cb->DrawRenderer(*blob->GetComponent<MeshRenderer>(),
                         Colour("Unlit/Color", Color(1, 0, 0)));
    app.Step();
    ExpectColorNear(ReadPixel(cur.get(), 16, 16), Color(1, 0.25f, 0), 0.01f,
                    "disturbed, then stepped");
    ExpectColorNear(ReadPixel(cur.get(), 2, 2), Color(0, 0.5f, 0), 0.01f, "undisturbed: two steps");
    ExpectColorNear(ReadPixel(st->copy.get(), 2, 2), Color(0, 0.5f, 0), 0.01f, "copied out");
    app.Step();  // re-armed list is empty again: no new disturbance, the state carries on
    ExpectColorNear(ReadPixel(cur.get(), 16, 16), Color(1, 0.5f, 0), 0.01f, "kept and stepped");
    EXPECT_EQ(st->order,
              (std::vector<std::string>{"after", "post into target", "after", "post into target",
                                        "after", "post into target"}));
    RenderTexture::ReleaseTemporary(cur);
}

}  // namespace

namespace {

TEST_F(GpuFeatures, ShaderThatDoesNotCompileIsReportedOnceAndSkipped) {
    auto broken = std::make_shared<Material>(TestShader("Test/Broken", R"(// line 1
Pass
GLSL
#ifdef ZEL_VERTEX
void main() { gl_Position = vec4(0.0); }
#endif
#ifdef ZEL_FRAGMENT
void main() { zel_FragColor = undefinedThing; }
#endif
ENDGLSL
)"));
    QuadWith(app, broken, {0, 0, 0}, 1.0f);
    LogCapture log;
    app.Step(1.0f / 60.0f, 3);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    ASSERT_FALSE(log.entries.empty());
    const std::string& m = log.entries[0].message;
    EXPECT_NE(m.find("Test/Broken"), std::string::npos) << m;
    EXPECT_NE(m.find("fragment"), std::string::npos) << m;
    EXPECT_NE(m.find(":8"), std::string::npos) << "names the file's line: " << m;
    ExpectColorNear(Centre(), bg, 0.01f, "nothing drawn");
}

}  // namespace

namespace {

// Plain copies between render textures of one size and format take the framebuffer blit;
// copies that need a pass (another size, the screen) still draw. Both keep every value.
TEST_F(GpuFeatures, CopiesKeepSignedFloatValuesWhicheverWayTheyGo) {
    auto fill = std::make_shared<Material>(TestShader("Test/Gradient", R"(
Pass
  Cull Off
  ZTest Always
  ZWrite Off
GLSL
#ifdef ZEL_VERTEX
out vec2 vUV;
void main() { vUV = zel_UV; gl_Position = zel_MatrixMVP * vec4(zel_Position, 1.0); }
#endif
#ifdef ZEL_FRAGMENT
in vec2 vUV;
void main() { zel_FragColor = vec4(vUV.x * 4.0 - 2.0, -vUV.y, 0.25, 1.0); }
#endif
ENDGLSL
)"));
    auto a = RenderTexture::GetTemporary(16, 16, 16);
    auto b = RenderTexture::GetTemporary(16, 16, 16);
    auto wide = RenderTexture::GetTemporary(32, 16, 0);
    Graphics::Blit(nullptr, a.get(), fill.get());
    const long draws = Gpu().stats.drawCalls;
    Graphics::Blit(a.get(), b.get());
    EXPECT_EQ(Gpu().stats.drawCalls, draws) << "no pass drawn for a plain copy";
    EXPECT_EQ(RenderTexture::active(), b.get()) << "the copy leaves its destination active";
    Graphics::Blit(a.get(), wide.get());
    for (int x : {0, 5, 15}) {
        const Color want = ReadPixel(a.get(), x, 3);
        ExpectColorNear(ReadPixel(b.get(), x, 3), want, 0.0f, "same size: exact");
        ExpectColorNear(ReadPixel(wide.get(), x * 2, 3), want, 0.15f, "stretched by a pass");
    }
    EXPECT_LT(ReadPixel(b.get(), 0, 3).r, -1.5f);
    // A draw after the copy lands in the destination as after any Blit.
    Graphics::ClearRenderTarget(false, true, Color(0.5f, 0.5f, 0.5f, 1));
    ExpectColorNear(ReadPixel(b.get(), 3, 3), Color(0.5f, 0.5f, 0.5f), 0.0f, "cleared");
    EXPECT_LT(ReadPixel(a.get(), 0, 3).r, -1.5f) << "the source is untouched";
    for (auto& t : {a, b, wide}) RenderTexture::ReleaseTemporary(t);
}

}  // namespace
