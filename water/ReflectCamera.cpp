// The reflection pass: mirrored view matrix, oblique projection, inverted culling.
#include "water/ReflectCamera.h"

#include <algorithm>
#include <string>

#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TypeRegistry.h"

namespace zel {
namespace {
// Every layer but "Water": the surface never shows in its own reflection.
constexpr uint32_t kReflectedLayers = ~(1u << 4);
}  // namespace

// Runs on disable and when the wanted size changes. The hidden camera is kept; GetReflectionCamera
// makes a new texture for it.
void ReflectCamera::Clear() {
    if (m_ReflectTex) {
        m_ReflectTex->Release();
        m_ReflectTex.reset();
    }
}

// An 800 × 600 camera gives 400 × 300 with a limit of 512. At 1920 × 1080 both halves, 960 and
// 540, are cut to 512, and 100 pixels are raised from 50 to 64. textureSize must be at least 64,
// since clamp needs its lower bound not to exceed the upper.
glm::ivec2 ReflectCamera::ReflectionSize(const Camera* current, int textureSize) {
    if (!current || current->pixelWidth() <= 0 || current->pixelHeight() <= 0)
        return {textureSize, textureSize};
    // Seen through ripples that bend it and a fresnel mix, the mirror image needs no more than
    // half the camera's resolution, in the camera's own shape.
    const auto half = [textureSize](int pixels) { return std::clamp(pixels / 2, 64, textureSize); };
    return {half(current->pixelWidth()), half(current->pixelHeight())};
}

Camera* ReflectCamera::GetReflectionCamera(Camera* current, Material* mat, int textureSize) {
    const glm::ivec2 size = ReflectionSize(current, textureSize);
    if (m_ReflectTex && (m_ReflectTex->width() != size.x || m_ReflectTex->height() != size.y))
        Clear();  // the camera changed its size
    if (!m_ReflectTex) {
        m_ReflectTex = std::make_shared<RenderTexture>(size.x, size.y, 16);
        m_ReflectTex->name = "__MirrorReflection" + std::to_string(instanceId());
        // A power of two shares no bit with the number below it: 512 & 511 is 0, while 400 & 399
        // is 384.
        const auto pow2 = [](int n) { return (n & (n - 1)) == 0; };
        m_ReflectTex->isPowerOfTwo = pow2(size.x) && pow2(size.y);
    }
    if (!m_Camera) {
        GameObject* go = gameObject().scene().CreateGameObject("ReflectCamera");
        auto* cam = go->AddComponent<Camera>();
        cam->SetEnabled(false);  // renders only when asked
        cam->hideInHierarchy = true;
        go->transform().SetPositionAndRotation(transform().position(), transform().rotation());
        m_Camera = cam;
    }
    // A name kept as a string: a literal this long would be copied to the heap every frame.
    static const std::string kReflectMap = "_LiquidReflectMap";
    // Bound on every pass, because the texture may have just been replaced by one of another size.
    mat->SetTexture(kReflectMap, m_ReflectTex);
    return m_Camera.get();
}

// Repeated on every pass so that the mirror follows changes to the viewing camera. Depth texture
// and rendering path are fixed here and not copied.
void ReflectCamera::CopyCamera(const Camera* src, Camera* dest) {
    if (!src || !dest) return;
    dest->clearFlags = src->clearFlags;
    dest->backgroundColor = src->backgroundColor;
    dest->farClipPlane = src->farClipPlane;
    dest->nearClipPlane = src->nearClipPlane;
    dest->orthographic = src->orthographic;
    dest->fieldOfView = src->fieldOfView;
    dest->SetAspect(src->aspect());
    dest->orthographicSize = src->orthographicSize;
    dest->depthTextureMode = DepthTextureMode::None;
    dest->renderingPath = RenderingPath::Forward;
}

// The normal (x, y, z) must have unit length, or the result also scales. For the plane y = 2, p is
// (0, 1, 0, −2), so R[1][1] is −1 and R[3][1] is 4: a point at y = 5 goes to −5 + 4 = −1, as far
// below the plane as it was above.
void ReflectCamera::CalculateReflectionMatrix(Mat4& R, const Vec4& p) {
    // glm indexes [column][row].
    R[0][0] = 1 - 2 * p.x * p.x;
    R[1][0] = -2 * p.x * p.y;
    R[2][0] = -2 * p.x * p.z;
    R[3][0] = -2 * p.x * p.w;
    R[0][1] = -2 * p.y * p.x;
    R[1][1] = 1 - 2 * p.y * p.y;
    R[2][1] = -2 * p.y * p.z;
    R[3][1] = -2 * p.y * p.w;
    R[0][2] = -2 * p.z * p.x;
    R[1][2] = -2 * p.z * p.y;
    R[2][2] = 1 - 2 * p.z * p.z;
    R[3][2] = -2 * p.z * p.w;
    R[0][3] = 0;
    R[1][3] = 0;
    R[2][3] = 0;
    R[3][3] = 1;
}

// The w term is chosen so that pos itself gives zero in the plane equation. A sideSign of −1 would
// turn the plane to face the other way.
Vec4 ReflectCamera::CameraSpacePlane(const Camera* cam, const Vec3& pos, const Vec3& normal,
                                     float sideSign) const {
    Mat4 v = cam->worldToCameraMatrix();
    Vec3 cpos = math::TransformPoint(v, pos);
    Vec3 cn = glm::normalize(math::TransformDirection(v, normal)) * sideSign;
    return {cn.x, cn.y, cn.z, -glm::dot(cpos, cn)};
}

// Replaces only the z row of P. Clip z + w then equals dot(cp, v), which is zero on the clip
// plane, so that plane becomes the near plane. The scale makes the product 2 at q, where w is 1,
// so z is 1 there and the far plane still passes through that corner. The plane must not contain
// q, or the division fails.
void ReflectCamera::CalculateObliqueMatrix(Mat4& P, const Vec4& c) {
    // The corner of the view volume opposite the clip plane, in camera space.
    Vec4 q = glm::inverse(P) * Vec4(SignExt(c.x), SignExt(c.y), 1.0f, 1.0f);
    Vec4 cp = c * (2.0f / glm::dot(c, q));
    for (int col = 0; col < 4; ++col) P[col][2] = cp[col] - P[col][3];
}

float ReflectCamera::SignExt(float a) {
    if (a > 0.0f) return 1.0f;
    if (a < 0.0f) return -1.0f;
    // Zero for a zero component picks the middle of that axis instead of a corner.
    return 0.0f;
}

// The early returns all come before the flag is set, so none of them can leave it raised and block
// later passes.
void ReflectCamera::RenderReflection(Camera* cam) {
    if (m_IsRendering) return;
    auto* renderer = GetComponent<Renderer>();
    Material* mat = renderer ? renderer->sharedMaterial().get() : nullptr;
    if (!cam || !mat) return;
    cam->depthTextureMode = DepthTextureMode::Depth;
    m_IsRendering = true;

    Camera* rc = GetReflectionCamera(cam, mat, kTextureSize);
    Vec3 pos = transform().position();
    Vec3 n = transform().Up();
    CopyCamera(cam, rc);

    // The last term makes the plane equation zero at pos, the form CalculateReflectionMatrix
    // expects.
    Vec4 plane(n, -glm::dot(n, pos));
    Mat4 R(0.0f);
    CalculateReflectionMatrix(R, plane);
    Vec3 oldpos = cam->transform().position();
    Vec3 newpos = math::TransformPoint(R, oldpos);
    // World points are mirrored first and then viewed as the original camera would. This must come
    // before CameraSpacePlane, which reads the matrix back from rc.
    rc->SetWorldToCameraMatrix(cam->worldToCameraMatrix() * R);

    Vec4 clip = CameraSpacePlane(rc, pos, n, 1.0f);
    // A copy, so the oblique change does not touch the viewing camera's own projection.
    Mat4 projection = cam->projectionMatrix();
    CalculateObliqueMatrix(projection, clip);
    rc->SetProjectionMatrix(projection);

    rc->cullingMask = kReflectedLayers;
    rc->SetTargetTexture(m_ReflectTex);
    // The mirror turns the winding of every triangle round.
    Graphics::SetInvertCulling(true);
    Transform& rt = rc->transform();
    Vec3 euler = cam->transform().eulerAngles();
    rt.SetPosition(newpos);
    rt.SetEulerAngles({0.0f, euler.y, euler.z});
    rc->Render();
    rt.SetPosition(oldpos);
    // Inverted culling is global state; left on, it would turn the faces round in whatever is
    // drawn next.
    Graphics::SetInvertCulling(false);
    m_IsRendering = false;
}

ZEL_COMPONENT(ReflectCamera) {}

}  // namespace zel
