// Cameras in depth order, culling, draw lists, command lists, post-processing, screenshots.
#include "engine/render/RenderModule.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/CommandBuffer.h"
#include "engine/render/Display.h"
#include "engine/render/Gizmos.h"
#include "engine/render/GpuDevice.h"
#include "engine/render/Graphics.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/run/World.h"
#include "engine/scene/GameObject.h"

namespace zel {
namespace {
template <class T>
void AddUnique(std::vector<T*>& v, T* p) {
    if (std::find(v.begin(), v.end(), p) == v.end()) v.push_back(p);
}
template <class T>
void RemoveOne(std::vector<T*>& v, T* p) {
    auto it = std::find(v.begin(), v.end(), p);
    if (it != v.end()) v.erase(it);
}

// Conservative box-in-frustum test: false only when all eight corners lie outside one plane.
bool BoxVisible(const Bounds& b, const Mat4& vp) {
    Vec3 c = b.center, e = b.Extents();
    int all = 0x3F;
    for (int i = 0; i < 8; ++i) {
        Vec4 p(c.x + ((i & 1) ? e.x : -e.x), c.y + ((i & 2) ? e.y : -e.y),
               c.z + ((i & 4) ? e.z : -e.z), 1.0f);
        all &= math::ClipOutCode(vp * p);
        if (!all) return true;
    }
    return all == 0;
}

// The pass of a replacement shader that serves an object shader's value of `tag`: the pass's own
// tag, else the shader's.
bool ReplacementPassServes(const Shader& replacement, int pass, const std::string& tag,
                           const std::string& value) {
    const std::string& pv = replacement.pass(pass).Tag(tag);
    return (pv.empty() ? replacement.GetTag(tag) : pv) == value;
}

// A camera with a replacement shader chosen by tag sees only the objects it has a pass for; the
// others are culled (and not told they are about to be drawn, so their per-camera work is skipped).
bool ReplacementDraws(const Camera& cam, const Renderer& r) {
    const Shader* replacement = cam.replacementShader().get();
    const std::string& tag = cam.replacementTag();
    if (!replacement || tag.empty()) return true;
    for (const auto& m : r.sharedMaterials()) {
        const Shader* own = m ? m->shader().get() : nullptr;
        if (!own) continue;
        const std::string& value = own->GetTag(tag);
        if (value.empty()) continue;
        for (int p = 0; p < replacement->passCount(); ++p)
            if (ReplacementPassServes(*replacement, p, tag, value)) return true;
    }
    return false;
}

// Kept as a string: a literal this long would go to the heap every frame.
const std::string& DepthTextureName() {
    static const std::string name = "_CameraDepthTexture";
    return name;
}
int DepthTextureId() {
    static const int id = Shader::PropertyToID(DepthTextureName());
    return id;
}

bool Callable(Component& c, uint32_t bit) {
    return (c.callbackMask() & bit) && c.isActiveAndEnabled() && !c.IsDestroyPending();
}

bool ListensForDraw(GameObject& go) {
    for (const auto& c : go.components())
        if (c && (c->callbackMask() & kCbWillBeDrawn)) return true;
    return false;
}
}  // namespace

RenderModule::RenderModule(World& w) : WorldModule(w, module_order::kRender) {}

RenderModule::~RenderModule() {
    if (display_) display_->ForgetWorld(world());
    Gizmos::Clear();
    Shader::globals().Clear();
    RenderTexture::ClearTemporaryPool();
}

Camera* RenderModule::currentCamera() {
    World* w = World::CurrentOrNull();
    RenderModule* m = w ? w->FindModule<RenderModule>() : nullptr;
    return m ? m->current_ : nullptr;
}

void RenderModule::Register(Camera& c) {
    AddUnique(cameras_, &c);
}
void RenderModule::Unregister(Camera& c) {
    RemoveOne(cameras_, &c);
}
void RenderModule::Register(Renderer& r) {
    AddUnique(renderers_, &r);
}
void RenderModule::Unregister(Renderer& r) {
    RemoveOne(renderers_, &r);
}
void RenderModule::Register(Light& l) {
    AddUnique(lights_, &l);
}
void RenderModule::Unregister(Light& l) {
    RemoveOne(lights_, &l);
}
void RenderModule::Register(RenderSettings& s) {
    AddUnique(settings_, &s);
}
void RenderModule::Unregister(RenderSettings& s) {
    RemoveOne(settings_, &s);
}
void RenderModule::Register(CylinderOccluder& o) {
    AddUnique(occluders_, &o);
}
void RenderModule::Unregister(CylinderOccluder& o) {
    RemoveOne(occluders_, &o);
}

int RenderModule::AddCameraRenderedHook(std::function<void(Camera&)> f) {
    return hooks_.Add(std::move(f));
}

void RenderModule::RemoveCameraRenderedHook(int id) {
    hooks_.Remove(id);
}

void RenderModule::SetupEnvironment() {
    ShaderProperties& g = Shader::globals();
    static const int lightDir = Shader::PropertyToID("zel_LightDir");
    static const int lightColor = Shader::PropertyToID("zel_LightColor");
    static const int ambient = Shader::PropertyToID("zel_AmbientColor");
    static const int fogColor = Shader::PropertyToID("zel_FogColor");
    static const int fogParams = Shader::PropertyToID("zel_FogParams");
    static const int timeId = Shader::PropertyToID("zel_Time");
    Light* light = nullptr;
    for (Light* l : lights_)
        if (l->isActiveAndEnabled()) {
            light = l;
            break;
        }
    if (light) {
        Vec3 f = light->transform().Forward();
        g.SetVector(lightDir, Vec4(-f, 0.0f));  // towards the light
        Color c = light->color * light->intensity;
        g.SetVector(lightColor, Vec4(c.r, c.g, c.b, light->color.a));
    } else {
        g.SetVector(lightDir, Vec4(0, 1, 0, 0));
        g.SetVector(lightColor, Vec4(0.0f));
    }
    // The defaults when no RenderSettings component is on.
    static const RenderEnvironment defaults;
    const RenderEnvironment* rs = &defaults;
    for (RenderSettings* s : settings_)
        if (s->isActiveAndEnabled()) {
            rs = s;
            break;
        }
    g.SetVector(ambient, rs->ambientLight.ToVec4());
    g.SetVector(fogColor, rs->fogColor.ToVec4());
    g.SetVector(fogParams,
                Vec4(rs->fog ? 1.0f : 0.0f, rs->fogStartDistance, rs->fogEndDistance, 0));
    float t = world().time.time;
    g.SetVector(timeId, Vec4(t / 20.0f, t, t * 2.0f, t * 3.0f));
}

void RenderModule::Render() {
    drawCallsAtFrameStart_ = Gpu().stats.drawCalls;
    if (display_) {
        display_->SyncSize();
        display_->AwaitLastFrame();  // one frame of draws in the driver at a time
    }
    SetupEnvironment();
    // The screen starts black, so a frame without screen cameras still shows a clean overlay.
    Graphics::SetRenderTarget(nullptr);
    Gpu().Clear(true, true, Color::Black());
    sortedCameras_.assign(cameras_.begin(), cameras_.end());
    // Insertion sort: stable, and unlike std::stable_sort it needs no temporary buffer.
    for (size_t i = 1; i < sortedCameras_.size(); ++i)
        for (size_t j = i; j > 0 && sortedCameras_[j]->depth < sortedCameras_[j - 1]->depth; --j)
            std::swap(sortedCameras_[j], sortedCameras_[j - 1]);
    for (size_t i = 0; i < sortedCameras_.size(); ++i) {
        Camera* c = sortedCameras_[i];
        // A camera destroyed or disabled by an earlier camera's callbacks is skipped.
        if (std::find(cameras_.begin(), cameras_.end(), c) == cameras_.end()) continue;
        if (!c->isActiveAndEnabled()) continue;
        RenderCamera(*c);
    }
    // The overlay draws into the screen next, from a neutral state.
    Graphics::SetRenderTarget(nullptr);
    Gpu().SetRenderState(RenderState{}, false);
    ++frames_;
}

void RenderModule::RunCommandBuffers(Camera& cam, int event, RenderTexture* target) {
    bool any = false;
    for (size_t i = 0; i < cam.commandBuffers_.size(); ++i) {
        if (static_cast<int>(cam.commandBuffers_[i].first) != event) continue;
        // Hold the list: a command may not remove it, but the camera's vector may grow.
        std::shared_ptr<CommandBuffer> cb = cam.commandBuffers_[i].second;
        Graphics::ExecuteCommandBuffer(*cb, target);
        any = true;
    }
    if (any) {
        Graphics::SetRenderTarget(target);
        Graphics::SetupCamera(cam.worldToCameraMatrix(), cam.projectionMatrix(),
                              cam.transform().position(), cam.nearClipPlane, cam.farClipPlane);
    }
}

void RenderModule::DrawItem_(Camera& cam, const DrawItem& it, Shader* replacement) {
    Mat4 m = it.renderer->drawMatrix();
    if (!replacement) {
        Graphics::DrawMesh(*it.mesh, it.subMesh, m, *it.material);
        return;
    }
    const std::string& tag = cam.replacementTag();
    if (tag.empty()) {
        Graphics::DrawMesh(*it.mesh, it.subMesh, m, *it.material, 0, replacement);
        return;
    }
    Shader* own = it.material->shader().get();
    if (!own) return;
    const std::string& value = own->GetTag(tag);
    if (value.empty()) return;
    for (int p = 0; p < replacement->passCount(); ++p)
        if (ReplacementPassServes(*replacement, p, tag, value))
            Graphics::DrawMesh(*it.mesh, it.subMesh, m, *it.material, p, replacement);
}

void RenderModule::DrawItems(Camera& cam, std::vector<DrawItem>& items) {
    Shader* replacement = cam.replacementShader().get();
    for (const DrawItem& it : items) DrawItem_(cam, it, replacement);
}

// The depth of the opaque pass, copied into a depth texture that later passes sample (the target
// itself cannot be read while it is drawn into).
void RenderModule::CopyDepthTexture(Camera& cam, Scratch& s, RenderTexture* drawTarget) {
    if (!drawTarget || drawTarget->depth() <= 0) {
        static bool warned = false;
        if (!warned)
            Log::Warning("camera '" + cam.gameObject().name +
                         "': a depth texture needs a target with a depth buffer");
        warned = true;
        return;
    }
    int w = drawTarget->width(), h = drawTarget->height();
    auto depthRt = RenderTexture::GetTemporary(w, h, drawTarget->depth(), TextureFormat::Depth);
    depthRt->name = DepthTextureName();
    FramebufferHandle from = drawTarget->Framebuffer(), to = depthRt->Framebuffer();
    if (from && to) Gpu().CopyDepth(from, to, w, h);
    Graphics::SetRenderTarget(drawTarget);
    Shader::globals().SetTexture(DepthTextureId(), depthRt);
    // Borrowed until this camera's render ends, so nothing else draws over it meanwhile.
    s.depthTexture = depthRt;
}

void RenderModule::RenderCamera(Camera& cam) {
    if (depth_ >= 8) {
        Log::Error("camera renders nested more than 8 deep; skipping '" + cam.gameObject().name +
                   "'");
        return;
    }
    if (cam.targetTexture() && !cam.targetTexture()->Create()) return;  // error logged once
    Camera* previous = current_;
    RenderTexture* previousActive = RenderTexture::active();
    current_ = &cam;
    if (static_cast<int>(scratch_.size()) <= depth_)
        scratch_.push_back(std::make_unique<Scratch>());
    Scratch& s = *scratch_[static_cast<size_t>(depth_)];
    ++depth_;

    CameraCallbacks(cam, kCbBeforeCameraRender);  // 1. before the camera renders
    Cull(cam, s);                                 // 2. culling and the objects' callbacks
    BuildDrawLists(cam, s);
    DrawScene(cam, s);                           // 3. clear and draw
    CameraCallbacks(cam, kCbAfterCameraRender);  // 4. after the camera rendered
    PostProcess(cam, s);                         // 5. post-processing
    hooks_.Invoke(cam);  // 6. after any camera (a hook may render another, or change the hooks)

    if (s.depthTexture) {
        RenderTexture::ReleaseTemporary(s.depthTexture);
        s.depthTexture.reset();
    }
    --depth_;
    current_ = previous;
    // Callbacks may have destroyed the texture that was active before.
    Graphics::SetRenderTarget(RenderTexture::IsAlive(previousActive) ? previousActive : nullptr);
    if (previous)
        Graphics::SetupCamera(previous->worldToCameraMatrix(), previous->projectionMatrix(),
                              previous->transform().position(), previous->nearClipPlane,
                              previous->farClipPlane);
}

void RenderModule::CameraCallbacks(Camera& cam, uint32_t bit) {
    GameObject& go = cam.gameObject();
    for (size_t i = 0; i < go.components().size(); ++i) {
        Component& c = *go.components()[i];
        if (!Callable(c, bit)) continue;
        if (bit == kCbBeforeCameraRender)
            c.OnBeforeCameraRender();
        else
            c.OnAfterCameraRender();
    }
}

// What the camera sees, told that it is about to be drawn.
void RenderModule::Cull(Camera& cam, Scratch& s) {
    Mat4 vp = cam.projectionMatrix() * cam.worldToCameraMatrix();
    s.visible.clear();
    long frame = world().time.frameCount;
    // Without a GPU nothing is drawn: no meshes are baked or built and nothing is culled, except
    // for the objects that want to hear that they are about to be drawn.
    const bool drawn = !Gpu().isNull();
    s.occluders.Begin(cam, occluders_);
    for (Renderer* r : renderers_) {
        if (!drawn && !ListensForDraw(r->gameObject())) continue;  // before the costlier tests
        if (!r->isActiveAndEnabled() || r->IsDestroyPending()) continue;
        if (!(cam.cullingMask & (1u << (r->gameObject().layer() & 31)))) continue;
        if (r->preparedFrame != frame) {
            r->PrepareDraw();
            r->preparedFrame = frame;
        }
        if (!r->drawMesh()) continue;
        const Bounds b = r->bounds();
        if (!BoxVisible(b, vp) || !ReplacementDraws(cam, *r) || s.occluders.Hides(*r, b)) continue;
        s.visible.push_back(r);
    }
    for (size_t v = 0; v < s.visible.size(); ++v) {
        GameObject& go = s.visible[v]->gameObject();
        for (size_t i = 0; i < go.components().size(); ++i) {
            Component& c = *go.components()[i];
            if (Callable(c, kCbWillBeDrawn)) c.OnWillBeDrawn(cam);
        }
    }
}

// Opaque draws sorted by queue, shader and material; transparent ones by queue, far to near.
void RenderModule::BuildDrawLists(Camera& cam, Scratch& s) {
    // Callbacks may have changed the camera (depth texture, matrices) or rendered others.
    Vec3 camPos = cam.transform().position();
    s.opaque.clear();
    s.transparent.clear();
    for (Renderer* r : s.visible) {
        if (!r->isActiveAndEnabled()) continue;
        Mesh* mesh = r->drawMesh();
        if (!mesh) continue;
        const auto& mats = r->sharedMaterials();
        if (mats.empty()) continue;
        float dist = glm::length(r->bounds().center - camPos);
        // A NaN would break the sorts' strict order.
        if (std::isnan(dist)) dist = std::numeric_limits<float>::infinity();
        for (int sm = 0; sm < mesh->subMeshCount(); ++sm) {
            Material* m = mats[std::min(static_cast<size_t>(sm), mats.size() - 1)].get();
            if (!m || !m->shader()) continue;
            int q = m->renderQueue();
            // Queues may be negative or above 0xFFFF: the bias keeps their order in 16 bits.
            const uint64_t queueBits = static_cast<uint64_t>(std::clamp(q + 0x8000, 0, 0xFFFF));
            const uint64_t key = queueBits << 48 |
                                 static_cast<uint64_t>(m->shader()->drawOrder() & 0xFFFFFF) << 24 |
                                 (m->drawOrder() & 0xFFFFFF);
            DrawItem it{key, dist, r, mesh, m, sm};
            (q >= queue::kFirstTransparent ? s.transparent : s.opaque).push_back(it);
        }
    }
    // Ties end on the renderer's creation order, so every run draws in the same order.
    std::sort(s.opaque.begin(), s.opaque.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.key != b.key) return a.key < b.key;
        if (a.distance != b.distance) return a.distance < b.distance;  // near first: less overdraw
        if (a.renderer != b.renderer) return a.renderer->instanceId() < b.renderer->instanceId();
        return a.subMesh < b.subMesh;
    });
    std::sort(s.transparent.begin(), s.transparent.end(), [](const DrawItem& a, const DrawItem& b) {
        int qa = a.material->renderQueue(), qb = b.material->renderQueue();
        if (qa != qb) return qa < qb;
        if (a.distance != b.distance) return a.distance > b.distance;  // far to near
        if (a.renderer != b.renderer) return a.renderer->instanceId() < b.renderer->instanceId();
        return a.subMesh < b.subMesh;
    });
    s.postHooks.clear();
    GameObject& camGo = cam.gameObject();
    for (size_t i = 0; i < camGo.components().size(); ++i) {
        Component& c = *camGo.components()[i];
        if (Callable(c, kCbPostProcess)) s.postHooks.push_back(&c);
    }
}

// Whether anything drawn after the opaque pass may read the camera's depth texture: a
// transparent object's or a later command's shader that declares it, or a post-process step
// (its materials are its own business). Otherwise the texture is not made: it costs an image
// drawn aside, a depth copy and a copy to the screen.
bool RenderModule::DepthTextureSampled(Camera& cam, const Scratch& s) const {
    if (!s.postHooks.empty()) return true;
    const int id = DepthTextureId();
    const Shader* replacement = cam.replacementShader().get();
    for (const DrawItem& it : s.transparent) {
        const Shader* sh = replacement ? replacement : it.material->shader().get();
        if (sh && sh->Samples(id)) return true;
    }
    for (const auto& [event, cb] : cam.commandBuffers_) {
        if (event == CameraEvent::BeforeForwardOpaque || event == CameraEvent::AfterForwardOpaque)
            continue;
        for (const CommandBuffer::Command& c : cb->commands()) {
            const Shader* sh = c.material ? c.material->shader().get() : nullptr;
            if (sh && sh->Samples(id)) return true;
        }
    }
    return false;
}

void RenderModule::DrawScene(Camera& cam, Scratch& s) {
    // Post-processing needs the image in a texture of its own when the camera draws to the
    // screen; so does a depth texture: the screen's depth buffer cannot be copied into a texture
    // of a known format.
    const bool wantDepth =
        (static_cast<int>(cam.depthTextureMode) & static_cast<int>(DepthTextureMode::Depth)) &&
        DepthTextureSampled(cam, s);
    s.target = cam.targetTexture().get();
    s.screenImage.reset();
    if ((!s.postHooks.empty() || wantDepth) && !s.target) {
        s.screenImage = RenderTexture::GetTemporary(
            Screen::width(), Screen::height(), 24,
            cam.allowHDR && !s.postHooks.empty() ? TextureFormat::RGBA16F : TextureFormat::RGBA8);
    }
    RenderTexture* drawTarget = s.screenImage ? s.screenImage.get() : s.target;

    Graphics::SetupCamera(cam.worldToCameraMatrix(), cam.projectionMatrix(),
                          cam.transform().position(), cam.nearClipPlane, cam.farClipPlane);
    Graphics::SetRenderTarget(drawTarget);
    switch (cam.clearFlags) {
        case CameraClearFlags::Skybox:
        case CameraClearFlags::SolidColor:
            Gpu().Clear(true, true, cam.backgroundColor);
            break;
        case CameraClearFlags::Depth:
            Gpu().Clear(false, true, cam.backgroundColor);
            break;
        case CameraClearFlags::Nothing:
            break;
    }
    RunCommandBuffers(cam, static_cast<int>(CameraEvent::BeforeForwardOpaque), drawTarget);
    DrawItems(cam, s.opaque);
    RunCommandBuffers(cam, static_cast<int>(CameraEvent::AfterForwardOpaque), drawTarget);
    if (wantDepth) CopyDepthTexture(cam, s, drawTarget);
    RunCommandBuffers(cam, static_cast<int>(CameraEvent::AfterImageEffectsOpaque), drawTarget);
    DrawItems(cam, s.transparent);
    RunCommandBuffers(cam, static_cast<int>(CameraEvent::AfterForwardAlpha), drawTarget);
    if (Gizmos::enabled() && !s.target) gizmoLines_.Draw();
    RunCommandBuffers(cam, static_cast<int>(CameraEvent::AfterEverything), drawTarget);
}

// Each hook reads the previous image and writes the next; the last one writes the camera's
// target (or the screen).
void RenderModule::PostProcess(Camera&, Scratch& s) {
    RenderTexture* target = s.target;
    std::shared_ptr<RenderTexture> screenImage = std::move(s.screenImage);
    if (s.postHooks.empty()) {
        if (!screenImage) return;
        // Drawn aside only for the depth texture: onto the screen it goes, as a plain copy
        // where the device can (a multisampled screen cannot take one).
        const FramebufferHandle from = screenImage->Framebuffer();
        Graphics::SetRenderTarget(nullptr);
        if (!from || screenImage->format() != TextureFormat::RGBA8 ||
            !Gpu().CopyRenderTarget(from, {}, screenImage->width(), screenImage->height()))
            Graphics::Blit(screenImage.get(), &RenderTexture::Screen());
        RenderTexture::ReleaseTemporary(screenImage);
        return;
    }
    std::shared_ptr<RenderTexture> src = screenImage;
    if (!src) {
        src = RenderTexture::GetTemporary(target->width(), target->height(), target->depth(),
                                          target->format());
        Graphics::Blit(target, src.get());
    }
    RenderTexture& finalDst = target ? *target : RenderTexture::Screen();
    for (size_t i = 0; i < s.postHooks.size(); ++i) {
        bool last = i + 1 == s.postHooks.size();
        std::shared_ptr<RenderTexture> next;
        if (!last)
            next = RenderTexture::GetTemporary(src->width(), src->height(), src->depth(),
                                               src->format());
        RenderTexture& dst = last ? finalDst : *next;
        Graphics::SetRenderTarget(&dst);
        s.postHooks[i]->OnPostProcess(*src, dst);
        RenderTexture::ReleaseTemporary(src);
        src = next;
    }
}
void RenderModule::EndOfFrame() {
    if (!screenshotPath_.empty()) {
        std::string path = screenshotPath_;
        screenshotPath_.clear();
        screenshotError_.clear();
        screenshotWritten_ = Display::WriteScreenshot(path, screenshotError_);
    }
    drawCallsLastFrame_ = Gpu().stats.drawCalls - drawCallsAtFrameStart_;
    Gizmos::Clear();
    RenderTexture::ReleaseUnusedTemporaries(120);
    if (display_) display_->Present();
}

void RenderModule::SceneUnloaded() {
    Gizmos::Clear();
    RenderTexture::ClearTemporaryPool();
}

}  // namespace zel
