// The sampling camera's set-up, its queue of disturbances and the wave step.
#include "water/LiquidSampleCamera.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/render/Camera.h"
#include "engine/render/CommandBuffer.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeRegistry.h"

namespace zel {
namespace {
// Names kept as strings once: the longer ones would otherwise be built on the heap every step.
const std::string& HeightMapName() {
    static const std::string n = "_LiquidHeightMap";
    return n;
}
const std::string& NormalMapName() {
    static const std::string n = "_LiquidNormalMap";
    return n;
}

// The texture comes from the engine's temporary pool, so whoever takes one must hand it back with
// ReleaseTemporary, as OnDestroy does for all four.
std::shared_ptr<RenderTexture> TakeTexture(glm::ivec2 size, const char* name) {
    // 16-bit depth: the disturbance draws test depth; the colour format is the engine's
    // default float one, so heights are stored signed as they are.
    auto rt = RenderTexture::GetTemporary(size.x, size.y, 16);
    rt->name = name;
    return rt;
}
}  // namespace

// For a 10 × 4 rectangle and 256 texels, x gets 256 and y gets lround(256 · 0.4) = 102. Equal
// sides take the first branch and give a square.
glm::ivec2 LiquidSampleCamera::TextureSize(float width, float height, int texSize) {
    // Square texels over any rectangle: the longer side gets `texSize` texels.
    const auto other = [texSize](float shorter, float longer) {
        // A very thin rectangle would round to zero texels: 100 · (1 / 1000) = 0.1 becomes 0,
        // which the max lifts to 1.
        return std::max(1, static_cast<int>(std::lround(texSize * (shorter / longer))));
    };
    if (width >= height) return {texSize, other(height, width)};
    return {other(width, height), texSize};
}

void LiquidSampleCamera::Init(float width, float height, float depth, float force,
                              const Vec4& waveParams, int texSize, std::shared_ptr<Texture> mask) {
    m_WaveParams = waveParams;

    Camera* cam = gameObject().AddComponent<Camera>();
    m_Camera = cam;
    // Aspect and orthographicSize together make the view cover the rectangle exactly. For 10 × 4
    // the half height is 2 and the aspect 2.5, so the half width is 5.
    cam->SetAspect(width / height);
    cam->backgroundColor = Color(0, 0, 0, 1);
    // No layer passes, so the camera draws no scene object by itself; disturbances come in through
    // the command buffer alone.
    cam->cullingMask = 0;
    cam->depth = 0;
    cam->farClipPlane = depth;
    cam->nearClipPlane = 0;
    cam->orthographic = true;
    cam->orthographicSize = height * 0.5f;
    // The colour must survive from one render to the next, because the target holds the wave
    // state; only depth is cleared.
    cam->clearFlags = CameraClearFlags::Depth;
    cam->allowHDR = false;

    m_CommandBuffer = std::make_shared<CommandBuffer>();
    cam->AddCommandBuffer(CameraEvent::AfterImageEffectsOpaque, m_CommandBuffer);

    m_ForceMaterial = std::make_shared<Material>(Shader::Find("Hidden/Force"));

    const glm::ivec2 size = TextureSize(width, height, texSize);
    m_CurTexture = TakeTexture(size, "[Cur]");
    m_PreTexture = TakeTexture(size, "[Pre]");
    m_HeightMap = TakeTexture(size, "[HeightMap]");
    m_NormalMap = TakeTexture(size, "[NormalMap]");
    m_NormalMap->SetAnisoLevel(1);

    RenderTexture* active = RenderTexture::active();
    // Pooled textures can still hold an earlier user's pixels. Zero in both states and in the
    // height map starts the water flat and at rest. The normal map is left out because the wave
    // step overwrites it.
    for (RenderTexture* rt : {m_CurTexture.get(), m_PreTexture.get(), m_HeightMap.get()}) {
        Graphics::SetRenderTarget(rt);
        Graphics::ClearRenderTarget(false, true, Color(0, 0, 0, 0));
    }
    // The render target is global state, so the caller's target is put back after the clears.
    Graphics::SetRenderTarget(active);

    cam->SetTargetTexture(m_CurTexture);
    Shader::SetGlobalFloat("internal_Force", force);

    m_WaveEquationMat = std::make_shared<Material>(Shader::Find("Hidden/WaveEquationGen"));
    m_WaveEquationMat->SetTexture("_Mask", std::move(mask));
    m_NormalGenerateMat = std::make_shared<Material>(Shader::Find("Hidden/NormalGen"));
    // Slopes in world units, whatever the size of the water.
    m_NormalGenerateMat->SetVector("_TexelWorldSize",
                                   Vec4(width / size.x, height / size.y, 0.0f, 0.0f));
    m_WaveEquationMat->SetVector("_WaveParams", m_WaveParams);
}

// Only queues: the draw happens when the camera next runs its command buffer, and
// OnAfterCameraRender then drops it, so one call disturbs the water once.
void LiquidSampleCamera::DrawRenderer(Renderer* renderer) {
    if (!renderer || !m_CommandBuffer || !m_Camera) return;
    if (!renderer->drawMesh()) return;
    if (!IsBoundsInCamera(renderer->bounds(), *m_Camera)) return;
    m_CommandBuffer->DrawRenderer(*renderer, m_ForceMaterial, 0, -1);
}

void LiquidSampleCamera::ForceDrawMesh(const std::shared_ptr<Mesh>& mesh, const Mat4& matrix) {
    if (!mesh || !m_CommandBuffer) return;
    m_CommandBuffer->DrawMesh(mesh, matrix, m_ForceMaterial, 0, -1);
}

// A bit survives the AND only if every corner is outside that same plane. Codes 2 and 10 leave 2,
// so the box is rejected; codes 1 and 2 leave 0, so a box spanning the view is kept. The test errs
// towards keeping: a box outside near a corner of the volume may still pass.
bool LiquidSampleCamera::IsBoundsInCamera(const Bounds& bounds, const Camera& camera) {
    const Mat4 m = camera.projectionMatrix() * camera.worldToCameraMatrix();
    const Vec3 c = bounds.center, e = bounds.Extents();
    // Corner order: x flips fastest, then y, then z, starting from (+, +, +).
    int all = ~0;
    for (int i = 0; i < 8; ++i) {
        // The bits of i choose the signs: i = 5 is binary 101 and gives (−x, +y, −z).
        const Vec4 corner(c.x + ((i & 1) ? -e.x : e.x), c.y + ((i & 2) ? -e.y : e.y),
                          c.z + ((i & 4) ? -e.z : e.z), 1.0f);
        all &= ComputeOutCode(corner, m);
    }
    return all == 0;
}

int LiquidSampleCamera::ComputeOutCode(const Vec4& pos, const Mat4& projection) {
    return math::ClipOutCode(projection * pos);
}

void LiquidSampleCamera::OnAfterCameraRender() {
    if (!m_CommandBuffer) return;
    // Without this the disturbances already drawn would be applied again at every later render.
    m_CommandBuffer->Clear();
    // Depth only; clearing colour here would wipe the wave state.
    m_CommandBuffer->ClearRenderTarget(true, false, Color(0, 0, 0, 1));
    m_CommandBuffer->SetRenderTarget(m_CurTexture);
    Shader::SetGlobalTexture(HeightMapName(), m_HeightMap);
    Shader::SetGlobalTexture(NormalMapName(), m_NormalMap);
}

// With h0 in m_PreTexture and h1 plus the new disturbances in src, the step writes h2 to dst and
// then keeps h1 as the previous state for the next step. Without the material, before Init or
// after OnDestroy, the state is passed on unchanged.
void LiquidSampleCamera::OnPostProcess(RenderTexture& src, RenderTexture& dst) {
    if (!m_WaveEquationMat) {
        Graphics::Blit(&src, &dst);
        return;
    }
    static const std::string preTex = "_PreTex";
    m_WaveEquationMat->SetTexture(preTex, m_PreTexture);
    Graphics::Blit(&src, &dst, m_WaveEquationMat.get());
    // The normals are generated from the height map, so this copy has to come before the next
    // blit.
    Graphics::Blit(&dst, m_HeightMap.get());
    Graphics::Blit(m_HeightMap.get(), m_NormalMap.get(), m_NormalGenerateMat.get());
    // Must stay last: the wave blit above still reads the older state from m_PreTexture.
    Graphics::Blit(&src, m_PreTexture.get());
}

void LiquidSampleCamera::OnDestroy() {
    // The published maps go back to the pool with the rest, so they must not stay published.
    if (m_HeightMap && Shader::GetGlobalTexture(HeightMapName()) == m_HeightMap)
        Shader::SetGlobalTexture(HeightMapName(), nullptr);
    // The comparison leaves the global alone if something else has been published under the name
    // since.
    if (m_NormalMap && Shader::GetGlobalTexture(NormalMapName()) == m_NormalMap)
        Shader::SetGlobalTexture(NormalMapName(), nullptr);
    // Pointers to the members, so that the reset empties the members themselves and not copies.
    // Textures that Init never took are skipped.
    for (auto* rt : {&m_CurTexture, &m_PreTexture, &m_HeightMap, &m_NormalMap}) {
        if (*rt) RenderTexture::ReleaseTemporary(*rt);
        rt->reset();
    }
    // The camera component may already be gone. If not, it must let go of the command buffer
    // before that is released below, and of the target, which has just gone back to the pool.
    if (Camera* cam = m_Camera.get()) {
        cam->RemoveCommandBuffer(CameraEvent::AfterImageEffectsOpaque, m_CommandBuffer);
        cam->SetTargetTexture(nullptr);
    }
    m_WaveEquationMat.reset();
    m_NormalGenerateMat.reset();
    m_ForceMaterial.reset();
    if (m_CommandBuffer) m_CommandBuffer->Release();
    m_CommandBuffer.reset();
}

ZEL_COMPONENT(LiquidSampleCamera) {}

}  // namespace zel
