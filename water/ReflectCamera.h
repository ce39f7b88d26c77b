// ReflectCamera: a planar mirror image of the scene for the water surface. Whenever a camera is
// about to draw the surface, a hidden second camera renders the scene from the mirrored position
// into "_LiquidReflectMap", with an oblique near plane in the water plane so that nothing below
// the surface shows.
#pragma once

#include <memory>

#include "engine/core/Math.h"
#include "engine/run/WorldLocal.h"
#include "engine/scene/Component.h"

namespace zel {

class Camera;
class Material;
class RenderTexture;

class ReflectCamera : public Behaviour {
public:
    static void Describe(TypeBuilder<ReflectCamera>& r);
    std::shared_ptr<RenderTexture> m_ReflectTex;
    Ref<Camera> m_Camera;
    // Set while any of the world's instances renders its mirrored view, so that view does not
    // start another.
    static inline WorldLocal<bool> m_IsRendering = false;

    static constexpr int kTextureSize = 512;

    // Destroys the reflection texture; it is made again at the next reflection pass.
    void Clear();
    // Makes the texture (ReflectionSize) and the mirrored camera when missing, binds the texture
    // to `mat` as "_LiquidReflectMap" and returns the camera.
    Camera* GetReflectionCamera(Camera* current, Material* mat, int textureSize);
    // Half the pixel size of `current`, each side between 64 and `textureSize`; without a
    // camera, `textureSize` square.
    static glm::ivec2 ReflectionSize(const Camera* current, int textureSize);
    // Copies the viewing settings of `src` onto `dest`.
    void CopyCamera(const Camera* src, Camera* dest);
    // The matrix that mirrors points in `plane` (a, b, c, d: a·x + b·y + c·z + d = 0).
    static void CalculateReflectionMatrix(Mat4& reflectionMat, const Vec4& plane);
    // The plane through `pos` with `normal`, in `cam`'s camera space.
    Vec4 CameraSpacePlane(const Camera* cam, const Vec3& pos, const Vec3& normal,
                          float sideSign) const;
    // Bends the near plane of `projection` onto the camera-space plane `clipPlane`.
    static void CalculateObliqueMatrix(Mat4& projection, const Vec4& clipPlane);
    static float SignExt(float a);

    // The reflection pass for `cam` (null: nothing to mirror).
    void RenderReflection(Camera* cam);

    void OnWillBeDrawn(Camera& camera) override { RenderReflection(&camera); }
    void OnDisable() override { Clear(); }
};

}  // namespace zel
