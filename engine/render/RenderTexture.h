// A texture the GPU draws into: colour format (RGBA16F by default), depth bits, a name, and
// the pool of temporary render textures that effects borrow and return.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/render/Texture.h"

namespace zel {

class RenderTexture final : public Texture {
public:
    static constexpr TextureFormat kDefaultFormat = TextureFormat::RGBA16F;

    RenderTexture(int w, int h, int depthBits = 0, TextureFormat f = kDefaultFormat);
    ~RenderTexture() override;

    int depth() const { return depthBits_; }
    bool isPowerOfTwo = false;  // a hint only: every size works on GLES 3
    bool isScreen() const { return screen_; }

    // Makes the GPU storage now (it is otherwise made at first use).
    bool Create();
    // Frees the GPU storage; the object can be created again later.
    void Release();
    bool IsCreated() const;
    TextureHandle Bind() override;
    // Framebuffer handle, creating the storage when needed; none for the screen.
    FramebufferHandle Framebuffer();

    // Whether `rt` points at a render texture that still exists (for pointers kept across
    // callbacks that may destroy textures).
    static bool IsAlive(const RenderTexture* rt);

    // The target that drawing goes to; null means the screen.
    static RenderTexture* active();
    static void SetActive(RenderTexture* rt);

    // The window's (or offscreen surface's) framebuffer, as a target for Blit and
    // post-processing. Its size follows Screen.
    static RenderTexture& Screen();

    // Borrow a texture from the pool (a released one of the same description, or a new one);
    // give it back with ReleaseTemporary.
    static std::shared_ptr<RenderTexture> GetTemporary(int w, int h, int depthBits = 0,
                                                       TextureFormat f = kDefaultFormat);
    static void ReleaseTemporary(const std::shared_ptr<RenderTexture>& rt);
    // Frees every pooled texture that nobody borrows (scene change, shutdown).
    static void ClearTemporaryPool();
    // Frees pooled textures nobody has borrowed for `frames` calls (sizes left behind by a
    // resized window, effects switched off). The render module calls it once per frame.
    static void ReleaseUnusedTemporaries(int frames);
    static int temporaryPoolSize();

private:
    struct ScreenTag {};
    explicit RenderTexture(ScreenTag);
    int depthBits_;
    bool screen_ = false;
    TextureHandle color_;
    FramebufferHandle fbo_;
    uint32_t generation_ = 0;
    bool failed_ = false;
};

}  // namespace zel
