// LiquidSampleCamera: the off-screen orthographic camera at the water surface that runs the wave
// simulation. Each of its renders draws the queued disturbances into the current state, steps the
// wave equation on the GPU, and publishes "_LiquidHeightMap" and "_LiquidNormalMap".
#pragma once

#include <memory>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace zel {

class Camera;
class CommandBuffer;
class Material;
class Mesh;
class Renderer;
class RenderTexture;
class Texture;

class LiquidSampleCamera : public Component {
public:
    static void Describe(TypeBuilder<LiquidSampleCamera>& r);
    Ref<Camera> m_Camera;
    std::shared_ptr<RenderTexture> m_CurTexture, m_PreTexture, m_HeightMap, m_NormalMap;
    std::shared_ptr<Material> m_WaveEquationMat, m_NormalGenerateMat, m_ForceMaterial;
    Vec4 m_WaveParams{0.0f};
    std::shared_ptr<CommandBuffer> m_CommandBuffer;

    // Sets up the camera over a `width` (x) × `height` (z) rectangle down to `depth`, the four
    // simulation textures (TextureSize), the materials and the command list.
    void Init(float width, float height, float depth, float force, const Vec4& waveParams,
              int texSize, std::shared_ptr<Texture> mask);
    // The simulation textures' size: `texSize` texels along the longer side, as many of the
    // same world size along the shorter one (at least 1).
    static glm::ivec2 TextureSize(float width, float height, int texSize);
    // Queues the renderer's geometry as a disturbance when its bounds reach into the volume.
    void DrawRenderer(Renderer* renderer);
    // Queues `mesh` at the world matrix `matrix` as a disturbance, unconditionally.
    void ForceDrawMesh(const std::shared_ptr<Mesh>& mesh, const Mat4& matrix);

    // False only when all eight corners of `bounds` lie outside one clip plane of `camera`.
    static bool IsBoundsInCamera(const Bounds& bounds, const Camera& camera);
    // Bits 1, 2, 4, 8, 16, 32 for x < −w, x > w, y < −w, y > w, z < −w, z > w of projection·pos.
    static int ComputeOutCode(const Vec4& pos, const Mat4& projection);

    // Re-arming: the list is emptied and starts again with the depth clear and the target.
    void OnAfterCameraRender() override;
    // The wave step: next state into the target and the height map, normals, previous state.
    void OnPostProcess(RenderTexture& src, RenderTexture& dst) override;
    void OnDestroy() override;
};

}  // namespace zel
