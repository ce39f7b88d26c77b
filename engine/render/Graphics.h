// Immediate drawing on the current render target: meshes with a material's passes, Blit
// (copy, or a full-screen pass through a material), clears, the active target and the switch
// that inverts face culling (for mirrored views).
#pragma once

#include "engine/core/Math.h"

namespace zel {

class Material;
class Mesh;
class RenderTexture;
class Shader;
class Texture;
class CommandBuffer;
class Camera;

class Graphics {
public:
    // Makes `rt` the target (null: the screen) with a full viewport; RenderTexture::active()
    // follows.
    static void SetRenderTarget(RenderTexture* rt);
    static RenderTexture* renderTarget();
    static void ClearRenderTarget(bool clearDepth, bool clearColor, const Color& c);

    // Copies `src` into `dst` (null: the screen) or runs `mat`'s passes (pass −1: all) over
    // the whole of `dst` with `src` as "_MainTex". Leaves `dst` active.
    static void Blit(Texture* src, RenderTexture* dst, Material* mat = nullptr, int pass = -1);

    // Draws one sub-mesh at `matrix` with the camera properties in force. `shader` replaces the
    // material's own shader when given; pass −1 draws every pass.
    static void DrawMesh(Mesh& mesh, int subMesh, const Mat4& matrix, Material& mat, int pass = -1,
                         Shader* shader = nullptr);
    // Draws one pass; false when it cannot build.
    static bool DrawPass(Mesh& mesh, int subMesh, const Mat4& matrix, const Material* mat,
                         Shader& shader, int pass);

    // Runs a command list now; `cameraTarget` is where SetRenderTargetToCamera goes.
    static void ExecuteCommandBuffer(const CommandBuffer& cb,
                                     RenderTexture* cameraTarget = nullptr);

    // Front faces are culled instead of back faces while set.
    static void SetInvertCulling(bool invert);
    static bool invertCulling();

    // Camera matrices and position for the following draws (shader globals).
    static void SetupCamera(const Mat4& view, const Mat4& proj, const Vec3& cameraPos,
                            float nearClip, float farClip);
    // Reads the active target (bottom row first) as RGBA bytes or floats.
    static bool ReadPixels(int x, int y, int w, int h, bool asFloat, void* out);
};

}  // namespace zel
