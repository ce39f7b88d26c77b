// The renderer's part of the frame: every enabled camera in depth order with its callbacks
// (Render slot), then, after the interface overlay, screenshots and presenting (EndOfFrame).
//
// One camera's render, in order: OnBeforeCameraRender on the camera's object; culling, with
// OnWillBeDrawn(camera) on the objects of visible renderers (a callback may render other
// cameras); the clear; the depth texture when asked for and
// something drawn later samples it; opaque geometry; command lists after
// opaque geometry and opaque image effects; transparent geometry; gizmo lines; OnAfterCameraRender
// on the camera's object; OnPostProcess(src, dst) on the camera's object (src holds the image
// drawn, dst is the camera's target or the screen); then the after-any-camera hooks.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/CallbackList.h"
#include "engine/core/Math.h"
#include "engine/render/CylinderOccluder.h"
#include "engine/render/Gizmos.h"
#include "engine/run/WorldModule.h"

namespace zel {

class Camera;
class Light;
class Renderer;
class RenderSettings;
class RenderTexture;
class Material;
class Mesh;
class Shader;
class Display;

class RenderModule : public WorldModule {
public:
    explicit RenderModule(World& w);
    ~RenderModule() override;

    void Render() override;
    void EndOfFrame() override;
    void SceneUnloaded() override;

    // Renders one camera now (Camera::Render ends here).
    void RenderCamera(Camera& cam);
    // The camera rendering now in the current world, null between cameras.
    static Camera* currentCamera();

    void Register(Camera& c);
    void Unregister(Camera& c);
    void Register(Renderer& r);
    void Unregister(Renderer& r);
    void Register(Light& l);
    void Unregister(Light& l);
    void Register(RenderSettings& s);
    void Unregister(RenderSettings& s);
    void Register(CylinderOccluder& o);
    void Unregister(CylinderOccluder& o);
    const std::vector<Camera*>& cameras() const { return cameras_; }
    const std::vector<Renderer*>& renderers() const { return renderers_; }
    const std::vector<Light*>& lights() const { return lights_; }

    // Called with every camera that has finished rendering (including nested renders).
    int AddCameraRenderedHook(std::function<void(Camera&)> f);
    void RemoveCameraRenderedHook(int id);

    // Presentation: the display swaps its window at the end of every frame.
    void SetDisplay(Display* d) { display_ = d; }
    Display* display() const { return display_; }
    // Writes the frame that ends next as a PNG (after the overlay, before presenting); the
    // outcome is in lastScreenshotWritten / lastScreenshotError.
    void RequestScreenshot(const std::string& path) { screenshotPath_ = path; }
    const std::string& lastScreenshotError() const { return screenshotError_; }
    bool lastScreenshotWritten() const { return screenshotWritten_; }

    long framesRendered() const { return frames_; }
    long drawCallsLastFrame() const { return drawCallsLastFrame_; }

private:
    struct DrawItem {
        uint64_t key;
        float distance;
        Renderer* renderer;
        Mesh* mesh;
        Material* material;
        int subMesh;
    };
    // Per nesting depth of camera renders (a callback may render another camera).
    struct Scratch {
        std::vector<Renderer*> visible;
        OccluderSet occluders;
        std::vector<DrawItem> opaque, transparent;
        std::vector<class Component*> postHooks;
        RenderTexture* target = nullptr;             // the camera's, or null for the screen
        std::shared_ptr<RenderTexture> screenImage;  // drawn aside before reaching the screen
        std::shared_ptr<RenderTexture> depthTexture;
    };
    // The steps of RenderCamera.
    void CameraCallbacks(Camera& cam, uint32_t bit);
    void Cull(Camera& cam, Scratch& s);
    void BuildDrawLists(Camera& cam, Scratch& s);
    void DrawScene(Camera& cam, Scratch& s);
    void PostProcess(Camera& cam, Scratch& s);
    void DrawItems(Camera& cam, std::vector<DrawItem>& items);
    void DrawItem_(Camera& cam, const DrawItem& it, Shader* replacement);
    void RunCommandBuffers(Camera& cam, int event, RenderTexture* target);
    void SetupEnvironment();
    void CopyDepthTexture(Camera& cam, Scratch& s, RenderTexture* drawTarget);
    bool DepthTextureSampled(Camera& cam, const Scratch& s) const;

    std::vector<Camera*> cameras_, sortedCameras_;
    std::vector<Renderer*> renderers_;
    std::vector<Light*> lights_;
    std::vector<RenderSettings*> settings_;
    std::vector<CylinderOccluder*> occluders_;
    std::vector<std::unique_ptr<Scratch>> scratch_;
    int depth_ = 0;
    Camera* current_ = nullptr;
    CallbackList<void(Camera&)> hooks_;
    Display* display_ = nullptr;
    std::string screenshotPath_, screenshotError_;
    bool screenshotWritten_ = false;
    long frames_ = 0;
    long drawCallsLastFrame_ = 0;
    long drawCallsAtFrameStart_ = 0;
    GizmoLines gizmoLines_;
};

}  // namespace zel
