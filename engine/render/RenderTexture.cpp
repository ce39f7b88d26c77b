// Render target storage, the active target and the temporary pool.
#include "engine/render/RenderTexture.h"

#include <algorithm>
#include <unordered_set>

#include "engine/core/Log.h"
#include "engine/platform/Screen.h"
#include "engine/render/GpuDevice.h"

namespace zel {
namespace {
// Not owned. Null stands for the screen, because SetActive stores null for the screen object.
RenderTexture* gActive = nullptr;

// The pool's own reference keeps a texture alive after its borrower drops theirs; idleFrames grows
// only while the entry is not borrowed.
struct PoolEntry {
    std::shared_ptr<RenderTexture> rt;
    bool borrowed = false;
    int idleFrames = 0;
};
// Allocated once and not deleted, so textures destroyed during static teardown, such as those in
// the pool, can still erase themselves from it.
std::unordered_set<const RenderTexture*>& Alive() {
    static auto* s = new std::unordered_set<const RenderTexture*>();
    return *s;
}
std::vector<PoolEntry>& Pool() {
    static std::vector<PoolEntry> p;
    return p;
}
}  // namespace

// A colour format the GPU cannot draw into falls back to RGBA8, said once per format: GLES 3.0
// draws into float textures only with EXT_color_buffer_(half_)float, which many phones lack.
static TextureFormat DrawableFormat(TextureFormat f) {
    if (Gpu().caps.CanDrawInto(f)) return f;
    static bool warned[4] = {};
    bool& w = warned[static_cast<int>(f)];
    if (!w)
        Log::Warning(std::string("render textures: this GPU cannot draw into ") +
                     (f == TextureFormat::RGBA16F ? "RGBA16F (needs EXT_color_buffer_half_float)"
                                                  : "RGBA32F (needs EXT_color_buffer_float)") +
                     "; using RGBA8");
    w = true;
    return TextureFormat::RGBA8;
}

// No storage is made here; that waits for Create. Sizes below 1 become 1, and a Depth texture
// asked for with 0 bits gets 24.
RenderTexture::RenderTexture(int w, int h, int depthBits, TextureFormat f)
    : Texture(std::max(1, w), std::max(1, h), DrawableFormat(f)),
      depthBits_(f == TextureFormat::Depth && depthBits <= 0 ? 24 : depthBits) {
    wrap_ = WrapMode::Clamp;
    if (f == TextureFormat::Depth) filter_ = FilterMode::Point;
    Alive().insert(this);
}

RenderTexture::RenderTexture(ScreenTag) : Texture(1, 1, TextureFormat::RGBA8), depthBits_(24) {
    screen_ = true;
    name = "<screen>";
}

RenderTexture::~RenderTexture() {
    Alive().erase(this);
    // Later drawing then goes to the screen instead of through a dangling pointer.
    if (gActive == this) gActive = nullptr;
    Release();
}

// Handles count only under the GPU generation that made them; once it changes, Create makes new
// storage.
bool RenderTexture::IsCreated() const {
    return fbo_ && generation_ == GpuGeneration();
}

bool RenderTexture::Create() {
    if (screen_) return true;
    if (IsCreated()) return true;
    // A failure sticks until Release, so a texture used every frame does not retry and log each
    // time.
    if (failed_) return false;
    GpuDevice& gpu = Gpu();
    generation_ = GpuGeneration();
    std::string error;
    if (format_ == TextureFormat::Depth) {
        color_ = gpu.CreateDepthTexture(width_, height_, depthBits_);
        // The depth texture is the target's depth attachment, with no colour one. Keeping it in
        // color_ lets Bind sample it like any other.
        fbo_ = gpu.CreateRenderTarget({}, width_, height_, 0, color_, error);
    } else {
        color_ = gpu.CreateTexture(width_, height_, format_, nullptr);
        fbo_ = gpu.CreateRenderTarget(color_, width_, height_, depthBits_, {}, error);
    }
    if (!fbo_) {
        Log::Error("render texture '" + name + "' (" + std::to_string(width_) + "x" +
                   std::to_string(height_) + "): " + error);
        gpu.DestroyTexture(color_);
        color_ = {};
        failed_ = true;
        return false;
    }
    // The new GPU texture has none of the sampler settings sent to an earlier one, so they must be
    // applied again.
    samplerDirty_ = true;
    ApplySampler(color_);
    return true;
}

void RenderTexture::Release() {
    if (screen_) return;
    // Handles from an earlier generation are only forgotten: in the present one they could name
    // other objects.
    if (generation_ == GpuGeneration()) {
        if (fbo_) Gpu().DestroyRenderTarget(fbo_);
        if (color_) Gpu().DestroyTexture(color_);
    }
    fbo_ = {};
    color_ = {};
    failed_ = false;
}

TextureHandle RenderTexture::Bind() {
    if (screen_ || !Create()) return {};
    ApplySampler(color_);
    return color_;
}

FramebufferHandle RenderTexture::Framebuffer() {
    if (screen_) {
        width_ = zel::Screen::width();
        height_ = zel::Screen::height();
        return {};
    }
    return Create() ? fbo_ : FramebufferHandle{};
}

// The pointer is looked up by address and not dereferenced, so a dangling one is fine to pass. A
// new render texture at the same address counts as alive.
bool RenderTexture::IsAlive(const RenderTexture* rt) {
    return rt && Alive().count(rt) > 0;
}

RenderTexture* RenderTexture::active() {
    return gActive;
}
void RenderTexture::SetActive(RenderTexture* rt) {
    gActive = rt && rt->isScreen() ? nullptr : rt;
}

RenderTexture& RenderTexture::Screen() {
    static RenderTexture s{ScreenTag{}};
    s.width_ = zel::Screen::width();
    s.height_ = zel::Screen::height();
    return s;
}

std::shared_ptr<RenderTexture> RenderTexture::GetTemporary(int w, int h, int depthBits,
                                                           TextureFormat f) {
    w = std::max(1, w);
    h = std::max(1, h);
    // The request is normalised exactly as the constructor would do it, or the comparison below
    // would miss. A 0x256 Depth request with 0 bits looks for 1x256 with 24.
    f = DrawableFormat(f);
    if (f == TextureFormat::Depth && depthBits <= 0) depthBits = 24;
    for (auto& e : Pool()) {
        RenderTexture& r = *e.rt;
        if (!e.borrowed && r.width_ == w && r.height_ == h && r.depthBits_ == depthBits &&
            r.format_ == f) {
            e.borrowed = true;
            e.idleFrames = 0;
            // A borrower may have changed these; each borrow starts from the defaults.
            r.name.clear();
            r.isPowerOfTwo = false;
            r.SetFilterMode(f == TextureFormat::Depth ? FilterMode::Point : FilterMode::Bilinear);
            r.SetWrapMode(WrapMode::Clamp);
            r.SetAnisoLevel(1);
            // The pixels are not cleared, so the borrower may find an earlier image.
            return e.rt;
        }
    }
    auto rt = std::make_shared<RenderTexture>(w, h, depthBits, f);
    Pool().push_back({rt, true});
    return rt;
}

void RenderTexture::ReleaseTemporary(const std::shared_ptr<RenderTexture>& rt) {
    if (!rt) return;
    for (auto& e : Pool())
        if (e.rt == rt) {
            if (gActive == rt.get()) gActive = nullptr;
            // idleFrames is still 0 here, since borrowing reset it and borrowed entries are not
            // counted.
            e.borrowed = false;
            return;
        }
    Log::Warning("ReleaseTemporary: '" + rt->name + "' was not borrowed from the pool");
}

void RenderTexture::ClearTemporaryPool() {
    auto& p = Pool();
    p.erase(std::remove_if(p.begin(), p.end(), [](const PoolEntry& e) { return !e.borrowed; }),
            p.end());
}

void RenderTexture::ReleaseUnusedTemporaries(int frames) {
    auto& p = Pool();
    for (auto& e : p)
        if (!e.borrowed) ++e.idleFrames;
    // With frames = 2, an entry returned to the pool survives two calls (counts 1 and 2) and goes
    // on the third, when 3 > 2.
    p.erase(std::remove_if(
                p.begin(), p.end(),
                [frames](const PoolEntry& e) { return !e.borrowed && e.idleFrames > frames; }),
            p.end());
}

int RenderTexture::temporaryPoolSize() {
    return static_cast<int>(Pool().size());
}

}  // namespace zel
