// Camera matrices, screen conversions and registration.
#include "engine/render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/platform/Screen.h"
#include "engine/render/CommandBuffer.h"
#include "engine/render/RenderModule.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "engine/run/World.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeRegistry.h"

namespace zel {

// Works out a camera's matrices from its transform, lens fields and target size, and converts
// points between world, viewport and screen through them. The conversions build the matrices
// afresh at each call, so a changed field, transform or explicitly set matrix takes effect at
// once. Registration with the world's RenderModule follows OnEnable and OnDisable, with
// registered_ keeping the two paired, and the destructor covers a camera destroyed while still
// registered. main() searches that same registered list.
Camera::~Camera() {
    // Registered means enabled on an object, so the object and its world are still there.
    if (registered_)
        if (auto* m = gameObject().world().FindModule<RenderModule>()) m->Unregister(*this);
}

int Camera::pixelWidth() const {
    return target_ ? target_->width() : Screen::width();
}
int Camera::pixelHeight() const {
    return target_ ? target_->height() : Screen::height();
}

float Camera::aspect() const {
    // A value of zero or below means no override, which is why ResetAspect stores -1. Otherwise
    // the ratio follows the target: 540 by 960 gives 0.5625, and a height of zero gives 1 rather
    // than a division by zero.
    if (aspect_ > 0.0f) return aspect_;
    int h = pixelHeight();
    return h > 0 ? static_cast<float>(pixelWidth()) / static_cast<float>(h) : 1.0f;
}

// A matrix set explicitly wins until it is reset. Otherwise the transform's position and rotation
// are used with unit scale, so scaling the object does not distort the view.
Mat4 Camera::worldToCameraMatrix() const {
    if (viewSet_) return view_;
    const Transform& t = transform();
    Mat4 camToWorld = math::TRS(t.position(), t.rotation(), Vec3(1.0f));
    // Our world looks along +z; GL camera space looks along −z.
    return glm::scale(Mat4(1.0f), Vec3(1, 1, -1)) * glm::inverse(camToWorld);
}

Mat4 Camera::projectionMatrix() const {
    if (projSet_) return proj_;
    float a = aspect();
    if (orthographic) {
        float h = orthographicSize, w = orthographicSize * a;
        // Shifts the whole box, matching the perspective case: size 5 with lensShift.y 0.1 gives y
        // = 1, so the view spans -4 to 6 instead of -5 to 5.
        float x = 2.0f * w * lensShift.x, y = 2.0f * h * lensShift.y;
        return glm::ortho(-w + x, w + x, -h + y, h + y, nearClipPlane, farClipPlane);
    }
    Mat4 p = glm::perspective(fieldOfView * math::kDeg2Rad, a, nearClipPlane, farClipPlane);
    // An off-centre frustum: normalised x, y of every point move by −2 × shift.
    p[2][0] = 2.0f * lensShift.x;
    p[2][1] = 2.0f * lensShift.y;
    return p;
}

Ray Camera::ScreenPointToRay(const Vec2& pixel) const {
    Mat4 inv = glm::inverse(projectionMatrix() * worldToCameraMatrix());
    Vec2 ndc{pixel.x / static_cast<float>(pixelWidth()) * 2.0f - 1.0f,
             pixel.y / static_cast<float>(pixelHeight()) * 2.0f - 1.0f};
    // Unprojects the pixel at both ends of GL clip depth, -1 (near) and 1 (far). The ray therefore
    // starts on the near plane, not at the camera's position, and distances along it count from
    // there.
    Vec4 n = inv * Vec4(ndc, -1.0f, 1.0f);
    Vec4 f = inv * Vec4(ndc, 1.0f, 1.0f);
    Vec3 a = Vec3(n) / n.w, b = Vec3(f) / f.w;
    return {a, glm::normalize(b - a)};
}

Vec3 Camera::WorldToViewportPoint(const Vec3& p) const {
    Vec4 v = worldToCameraMatrix() * Vec4(p, 1.0f);
    Vec4 c = projectionMatrix() * v;
    // Keeps a point in the camera's own plane from dividing by zero. Points behind a perspective
    // camera have negative w and come out mirrored in x and y, so callers must check that the
    // returned z is positive.
    float w = std::abs(c.w) > 1e-12f ? c.w : 1e-12f;
    return {(c.x / w + 1.0f) * 0.5f, (c.y / w + 1.0f) * 0.5f, -v.z};
}

Vec3 Camera::WorldToScreenPoint(const Vec3& p) const {
    Vec3 v = WorldToViewportPoint(p);
    return {v.x * pixelWidth(), v.y * pixelHeight(), v.z};
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& p) const {
    Mat4 proj = projectionMatrix();
    // Clip-space depth of a point at distance p.z in front of the camera.
    Vec4 c = proj * Vec4(0.0f, 0.0f, -p.z, 1.0f);
    // In perspective c.w equals p.z, so p.z must not be 0 there. A p.z equal to nearClipPlane
    // gives -1, and farClipPlane gives 1.
    float ndcZ = c.z / c.w;
    Vec2 ndc{p.x / static_cast<float>(pixelWidth()) * 2.0f - 1.0f,
             p.y / static_cast<float>(pixelHeight()) * 2.0f - 1.0f};
    Vec4 w = glm::inverse(proj * worldToCameraMatrix()) * Vec4(ndc, ndcZ, 1.0f);
    return Vec3(w) / w.w;
}

void Camera::Render() {
    world().Module<RenderModule>().RenderCamera(*this);
}

void Camera::SetReplacementShader(std::shared_ptr<Shader> s, const std::string& tag) {
    replacement_ = std::move(s);
    replacementTag_ = tag;
}

void Camera::ResetReplacementShader() {
    replacement_.reset();
    replacementTag_.clear();
}

void Camera::AddCommandBuffer(CameraEvent e, std::shared_ptr<CommandBuffer> cb) {
    if (cb) commandBuffers_.emplace_back(e, std::move(cb));
}

void Camera::RemoveCommandBuffer(CameraEvent e, const std::shared_ptr<CommandBuffer>& cb) {
    // Removes the first match only, so a list attached twice at the same event needs two calls.
    // The return must follow erase, which invalidates the iterator.
    for (auto it = commandBuffers_.begin(); it != commandBuffers_.end(); ++it)
        if (it->first == e && it->second == cb) {
            commandBuffers_.erase(it);
            return;
        }
}

Camera* Camera::current() {
    return RenderModule::currentCamera();
}

Camera* Camera::main() {
    World* w = World::CurrentOrNull();
    auto* m = w ? w->FindModule<RenderModule>() : nullptr;
    if (!m) return nullptr;
    Camera* firstScreen = nullptr;
    for (Camera* c : m->cameras()) {
        if (!c->isActiveAndEnabled()) continue;
        // A tagged camera wins even when it draws into a texture; the fallback must draw to the
        // screen. The loop goes on after finding a fallback because a tagged camera may come
        // later.
        if (c->gameObject().CompareTag("MainCamera")) return c;
        if (!firstScreen && !c->targetTexture()) firstScreen = c;
    }
    return firstScreen;
}

void Camera::OnEnable() {
    if (registered_) return;
    world().Module<RenderModule>().Register(*this);
    registered_ = true;
}

void Camera::OnDisable() {
    if (!registered_) return;
    world().Module<RenderModule>().Unregister(*this);
    registered_ = false;
}

ZEL_COMPONENT(Camera) {
    r.Field("fieldOfView", &Camera::fieldOfView);
    r.Field("lensShift", &Camera::lensShift);
    r.Field("nearClipPlane", &Camera::nearClipPlane);
    r.Field("farClipPlane", &Camera::farClipPlane);
    r.Field("orthographic", &Camera::orthographic);
    r.Field("orthographicSize", &Camera::orthographicSize);
    r.Field("depth", &Camera::depth);
    r.Field("cullingMask", &Camera::cullingMask);
    r.Field("clearFlags", &Camera::clearFlags);
    r.Field("backgroundColor", &Camera::backgroundColor);
    r.Field("allowHDR", &Camera::allowHDR);
}

}  // namespace zel
