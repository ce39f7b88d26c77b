// Camera: perspective or orthographic view of the layers in its culling mask, drawn into the
// screen or a target texture, with command lists, a replacement shader and post-processing.
// Matrices follow the GL convention: camera space looks down −z, clip space is −w..w.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/EnumRange.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace zel {

class CommandBuffer;
class RenderTexture;
class Shader;

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };
enum class DepthTextureMode { None = 0, Depth = 1, DepthNormals = 2 };
ZEL_ENUM_RANGE(CameraClearFlags, Skybox, Nothing)
ZEL_ENUM_RANGE(DepthTextureMode, None, DepthNormals)
enum class RenderingPath { Forward = 1 };
// Where an attached command list runs within a camera's render.
enum class CameraEvent {
    BeforeForwardOpaque,
    AfterForwardOpaque,
    AfterImageEffectsOpaque,  // after opaque geometry, before transparent geometry
    AfterForwardAlpha,
    AfterEverything
};

struct Ray {
    Vec3 origin{0.0f};
    Vec3 direction{0, 0, 1};
    Vec3 GetPoint(float t) const { return origin + direction * t; }
};

class Camera : public Component {
public:
    static void Describe(TypeBuilder<Camera>& r);
    ~Camera() override;

    float fieldOfView = 60.0f;  // vertical, degrees
    // Moves the picture off the view axis without turning the camera, in fractions of the
    // frame: y = 0.1 shows a tenth of a frame more above (and that much less below).
    Vec2 lensShift{0.0f};
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f;  // half the view height
    float depth = 0.0f;             // cameras render in increasing depth
    uint32_t cullingMask = 0xFFFFFFFFu;
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1.0f};
    DepthTextureMode depthTextureMode = DepthTextureMode::None;
    RenderingPath renderingPath = RenderingPath::Forward;
    bool allowHDR = true;
    bool hideInHierarchy = false;

    // Width / height; follows the target until set.
    float aspect() const;
    void SetAspect(float a) { aspect_ = a; }
    void ResetAspect() { aspect_ = -1.0f; }

    const std::shared_ptr<RenderTexture>& targetTexture() const { return target_; }
    void SetTargetTexture(std::shared_ptr<RenderTexture> rt) { target_ = std::move(rt); }
    int pixelWidth() const;
    int pixelHeight() const;

    Mat4 worldToCameraMatrix() const;
    void SetWorldToCameraMatrix(const Mat4& m) { view_ = m, viewSet_ = true; }
    void ResetWorldToCameraMatrix() { viewSet_ = false; }
    Mat4 projectionMatrix() const;
    void SetProjectionMatrix(const Mat4& m) { proj_ = m, projSet_ = true; }
    void ResetProjectionMatrix() { projSet_ = false; }
    Mat4 cameraToWorldMatrix() const { return glm::inverse(worldToCameraMatrix()); }

    // Screen points are pixels from the bottom-left corner of the camera's target.
    Ray ScreenPointToRay(const Vec2& pixel) const;
    Vec3 WorldToScreenPoint(const Vec3& p) const;    // z: distance in front of the camera
    Vec3 ScreenToWorldPoint(const Vec3& p) const;    // z: distance in front of the camera
    Vec3 WorldToViewportPoint(const Vec3& p) const;  // x, y in [0, 1] on screen

    // Draws now, also when the camera component is disabled.
    void Render();

    // Objects are drawn with the replacement shader's passes whose `tag` value equals the
    // object shader's value of that tag; objects without a match are culled (no OnWillBeDrawn
    // for this camera). An empty tag
    // replaces every shader with the first pass.
    void SetReplacementShader(std::shared_ptr<Shader> s, const std::string& tag);
    void ResetReplacementShader();
    const std::shared_ptr<Shader>& replacementShader() const { return replacement_; }
    const std::string& replacementTag() const { return replacementTag_; }

    void AddCommandBuffer(CameraEvent e, std::shared_ptr<CommandBuffer> cb);
    void RemoveCommandBuffer(CameraEvent e, const std::shared_ptr<CommandBuffer>& cb);
    void RemoveAllCommandBuffers() { commandBuffers_.clear(); }
    const std::vector<std::pair<CameraEvent, std::shared_ptr<CommandBuffer>>>& commandBuffers()
        const {
        return commandBuffers_;
    }

    // The camera rendering right now (nested renders included), or null.
    static Camera* current();
    // The first enabled camera tagged "MainCamera", else the first enabled camera that draws
    // to the screen.
    static Camera* main();

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RenderModule;
    float aspect_ = -1.0f;
    std::shared_ptr<RenderTexture> target_;
    Mat4 view_{1.0f}, proj_{1.0f};
    bool viewSet_ = false, projSet_ = false;
    std::shared_ptr<Shader> replacement_;
    std::string replacementTag_;
    std::vector<std::pair<CameraEvent, std::shared_ptr<CommandBuffer>>> commandBuffers_;
    bool registered_ = false;
};

}  // namespace zel
