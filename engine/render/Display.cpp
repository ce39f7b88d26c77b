// SDL window and GLES context creation, the offscreen fallback, presenting and screenshots.
#include "engine/render/Display.h"

#include <SDL.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Host.h"
#include "engine/platform/PlatformEvents.h"
#include "engine/platform/Screen.h"
#include "engine/render/GpuDevice.h"
#include "engine/render/RenderModule.h"
#include "engine/render/gl/GlApi.h"
#include "engine/render/gl/GlDevice.h"
#include "engine/render/null/NullDevice.h"
#include "engine/run/World.h"

namespace zel {

namespace {
bool Set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}
}  // namespace

// Asking SDL to open a window without any display server prints library noise on stderr (and
// may wait for a timeout), so look first. A video driver chosen by the user is trusted.
bool Display::HasDisplayServer() {
    if (host::PresentsItself()) return true;  // a page always has its canvas
    return Set("DISPLAY") || Set("WAYLAND_DISPLAY") || Set("SDL_VIDEODRIVER");
}

std::unique_ptr<Display> Display::Create(const DisplayOptions& o, std::string& error) {
    std::unique_ptr<Display> d(new Display());
    if (o.nullRenderer) {
        d->nullRenderer_ = true;
        d->headless_ = true;
        d->description_ = "null renderer";
        d->device_ = std::make_unique<NullDevice>();
        SetGpu(d->device_.get());
        d->width_ = o.width;
        d->height_ = o.height;
        return d;
    }
    if (!o.headless) {
        std::string windowError;
        if (!HasDisplayServer())
            windowError = "neither DISPLAY nor WAYLAND_DISPLAY is set";
        else if (d->Open(o, false, windowError))
            return d;
        // No display here: run on the offscreen driver instead.
        d->fellBack_ = true;
        d->fallbackReason_ = windowError;
    }
    if (!d->Open(o, true, error)) return nullptr;
    d->headless_ = true;
    return d;
}

bool Display::Open(const DisplayOptions& o, bool offscreen, std::string& error) {
    if (offscreen) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot start SDL video: ") + SDL_GetError();
        return false;
    }
    videoInit_ = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!offscreen && driver &&
        (!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy"))) {
        error = std::string("no display (video driver '") + driver + "')";
        Close();
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Uint32 flags = SDL_WINDOW_OPENGL;
    // A page sizes its canvas itself (host::RunFrames follows the layout).
    if (!host::PresentsItself()) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.resizable && !host::PresentsItself()) flags |= SDL_WINDOW_RESIZABLE;
    if (offscreen) flags |= SDL_WINDOW_HIDDEN;
    window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               o.width, o.height, flags);
    if (!window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        Close();
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        error = std::string("cannot create an OpenGL ES 3 context: ") + SDL_GetError();
        Close();
        return false;
    }
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
    if (!gl::Load(error)) {
        Close();
        return false;
    }
    // One extra hold on the GL library for the whole process: unloading the driver when a
    // display closes leaves its one-time allocations behind as leaks of an unknown module.
    static bool held = SDL_GL_LoadLibrary(nullptr) == 0;
    (void)held;
    if (!host::PresentsItself()) SetVsync(o.vsync && !offscreen);
    device_ = std::make_unique<GlDevice>();
    description_ = (offscreen ? "offscreen " : "window ") + device_->Describe();
    SetGpu(device_.get());
    everOpened_ = true;
    SyncSize();
    return true;
}

void Display::Close() {
    if (context_) {
        DeleteFences();
        ReleaseDevice();  // GL handles die with the context
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
        context_ = nullptr;
    }
    if (window_) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    // The video subsystem stays up once started (a failed window attempt excepted): the held GL
    // library and its driver data belong to it until the process ends.
    if (videoInit_ && !window_ && !context_ && !everOpened_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        videoInit_ = false;
    }
}

Display::~Display() {
    Detach();
    Close();
    ReleaseDevice();
}

void Display::ReleaseDevice() {
    if (&Gpu() == device_.get()) SetGpu(nullptr);
    device_.reset();
}

void Display::SetVsync(bool on) {
    if (context_) SDL_GL_SetSwapInterval(on ? 1 : 0);
}

void Display::SyncSize() {
    if (!window_) return;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    if (w <= 0 || h <= 0) return;
    width_ = w;
    height_ = h;
    if (world_) Screen::SetSize(*world_, w, h);
}

void Display::Attach(World& w) {
    Detach();
    world_ = &w;
    Screen::SetSize(w, width_, height_);
    w.Module<RenderModule>().SetDisplay(this);
    listener_ = PlatformEvents::AddListener([this](const SDL_Event& e) {
        if (e.type == SDL_QUIT) {
            if (world_) world_->quitRequested = true;
        } else if (e.type == SDL_WINDOWEVENT) {
            if (e.window.event == SDL_WINDOWEVENT_CLOSE && world_) world_->quitRequested = true;
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                e.window.event == SDL_WINDOWEVENT_RESIZED)
                SyncSize();
        }
    });
}

void Display::Detach() {
    if (listener_) PlatformEvents::RemoveListener(listener_);
    listener_ = 0;
    if (world_)
        if (auto* m = world_->FindModule<RenderModule>())
            if (m->display() == this) m->SetDisplay(nullptr);
    world_ = nullptr;
}

void Display::Present() {
    if (!window_) return;
    if (host::PresentsItself()) {
        ++presented_;  // the page shows the frame when the animation frame ends
        return;
    }
    SDL_GL_SwapWindow(window_);
    AwaitLastFrame();  // when nothing waited for it before this frame's drawing
    fence_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    ++presented_;
}

void Display::AwaitLastFrame() {
    if (!fence_) return;
    auto fence = static_cast<GLsync>(fence_);
    GLenum r = glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 0);
    if (r == GL_TIMEOUT_EXPIRED) {
        ++waited_;
        // Bounded, so a lost context or a hung driver cannot stop the loop for ever.
        for (int i = 0; i < 10 && r == GL_TIMEOUT_EXPIRED; ++i)
            r = glClientWaitSync(fence, 0, 100'000'000);  // 0.1 s
    }
    glDeleteSync(fence);
    fence_ = nullptr;
}

void Display::DeleteFences() {
    if (fence_) glDeleteSync(static_cast<GLsync>(fence_));
    fence_ = nullptr;
}

bool Display::WriteScreenshot(const std::string& path, std::string& error) {
    GpuDevice& gpu = Gpu();
    if (gpu.isNull()) {
        error = "the null renderer draws no pixels; run without --null-renderer for a screenshot";
        return false;
    }
    int w = Screen::width(), h = Screen::height();
    std::vector<uint8_t> px(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    gpu.BindRenderTarget({}, w, h);
    if (!gpu.ReadPixels(0, 0, w, h, false, px.data())) {
        error = "cannot read the screen's pixels";
        return false;
    }
    // GL rows start at the bottom; PNG rows at the top.
    std::vector<uint8_t> flipped(px.size());
    size_t row = static_cast<size_t>(w) * 4;
    for (int y = 0; y < h; ++y)
        std::memcpy(&flipped[static_cast<size_t>(y) * row],
                    &px[static_cast<size_t>(h - 1 - y) * row], row);
    for (size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;  // the screen is opaque
    if (!stbi_write_png(path.c_str(), w, h, 4, flipped.data(), static_cast<int>(row))) {
        error = "cannot write '" + path + "'";
        return false;
    }
    return true;
}

}  // namespace zel
