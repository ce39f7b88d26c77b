// The caustics camera, its map and command list, and the globals the underwater materials read.
#include "water/CausticRenderer.h"

#include <algorithm>

#include "engine/render/Camera.h"
#include "engine/render/CommandBuffer.h"
#include "engine/render/Gizmos.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TypeRegistry.h"
#include "water/Utils.h"

namespace zel {

// For a 10 by 6 rectangle with cells of 0.1, the longer side has 100 cells and needs 200 texels,
// so the size doubles from 64 through 128 to 256. A cell size of zero or less gives 64.
int CausticRenderer::MapSize(float width, float length, float cellSize) {
    const float cells = cellSize > 0.0f ? std::max(width, length) / cellSize : 0.0f;
    int size = 64;
    while (size < kMapSize && static_cast<float>(size) < 2.0f * cells) size *= 2;
    return size;
}

void CausticRenderer::Start() {
    Camera* cam = gameObject().AddComponent<Camera>();
    m_Camera = cam;
    // The map is square but the rectangle need not be, so the aspect is set by hand. With the
    // orthographic size at half the length, the view spans exactly width by length.
    cam->SetAspect(width / length);
    cam->backgroundColor = Color::Black();
    cam->depth = 0;
    // A slab from 5 in front of the object to 5 behind it: the grid lies at the object itself.
    cam->farClipPlane = 5;
    cam->nearClipPlane = -5;
    cam->orthographic = true;
    cam->orthographicSize = length * 0.5f;
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->allowHDR = false;
    // No scene layer is drawn by this camera; the map's content comes from the command list.
    cam->cullingMask = 0;

    const int mapSize = MapSize(width, length, geometryCellSize);
    // Taken from the temporary pool, so OnDestroy has to hand it back.
    m_RenderTexture = RenderTexture::GetTemporary(mapSize, mapSize, 16);
    m_RenderTexture->name = "[Caustic]";
    cam->SetTargetTexture(m_RenderTexture);

    m_CommandBuffer = std::make_shared<CommandBuffer>("[Caustic CB]");
    // The list is still empty here; OnAfterCameraRender fills it, so the grid is first drawn in
    // the render after that.
    cam->AddCommandBuffer(CameraEvent::AfterImageEffectsOpaque, m_CommandBuffer);

    m_Mesh = Utils::GenerateLiquidMesh(width, length, geometryCellSize);
}

void CausticRenderer::OnAfterCameraRender() {
    // There is no list before Start or after OnDestroy, and then nothing is recorded or published.
    if (!m_CommandBuffer) return;
    Vec3 p = transform().position();
    Mat4 m = glm::translate(Mat4(1.0f), p);
    // The camera keeps the same list from frame to frame, so without this the draws would pile up.
    m_CommandBuffer->Clear();
    m_CommandBuffer->ClearRenderTarget(true, true, Color::Black());
    m_CommandBuffer->SetRenderTarget(m_RenderTexture);
    m_CommandBuffer->DrawMesh(m_Mesh, m, material, 0, -1);

    // Ids looked up once: this runs every frame and must not allocate.
    static const int plane = Shader::PropertyToID("_CausticPlane");
    static const int range = Shader::PropertyToID("_CausticRange");
    static const int map = Shader::PropertyToID("_CausticMap");
    static const int depthRange = Shader::PropertyToID("_CausticDepthRange");
    static const int intensity = Shader::PropertyToID("_CausticIntensity");
    ShaderProperties& g = Shader::globals();
    // The plane is stored as normal and height, the range as centre x and z followed by the half
    // sizes: a 10 by 6 rectangle centred at x = 2, z = 3 gives (2, 3, 5, 3).
    g.SetVector(plane, Vec4(0, 1, 0, p.y));
    g.SetVector(range, Vec4(p.x, p.z, width * 0.5f, length * 0.5f));
    g.SetTexture(map, m_RenderTexture);
    g.SetVector(depthRange, Vec4(causticDepthRange.x, causticDepthRange.y, 0, 0));
    g.SetFloat(intensity, causticIntensity);
}

void CausticRenderer::LateUpdate() {
    if (!Gizmos::enabled()) return;
    Utils::DrawWireCube(transform().position(), transform().eulerAngles().y, width, length, 0, 0,
                        Color(0, 0, 1, 1));
}

void CausticRenderer::OnDestroy() {
    if (m_RenderTexture) {
        // The camera lets go of the map before it returns to the pool, where another user may take
        // it. The camera itself may already be gone, hence the check.
        if (Camera* cam = m_Camera.get()) cam->SetTargetTexture(nullptr);
        // Borrowed from the pool: it goes back there without its GPU storage.
        m_RenderTexture->Release();
        RenderTexture::ReleaseTemporary(m_RenderTexture);
        m_RenderTexture.reset();
    }
    m_Mesh.reset();
    if (m_CommandBuffer) {
        // Removal needs the same event and list that Start passed in, and comes before the list is
        // released.
        if (Camera* cam = m_Camera.get())
            cam->RemoveCommandBuffer(CameraEvent::AfterImageEffectsOpaque, m_CommandBuffer);
        m_CommandBuffer->Release();
        m_CommandBuffer.reset();
    }
}

ZEL_COMPONENT(CausticRenderer) {
    r.Field("geometryCellSize", &CausticRenderer::geometryCellSize);
    r.Field("width", &CausticRenderer::width);
    r.Field("length", &CausticRenderer::length);
    r.Field("causticIntensity", &CausticRenderer::causticIntensity);
    r.Field("causticDepthRange", &CausticRenderer::causticDepthRange);
    r.Field("material", &CausticRenderer::material);
}

}  // namespace zel
