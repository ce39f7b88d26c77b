// A hidden window with a GLES 3 context on SDL's offscreen driver and the GPU device on it, for
// tests that read pixels.
#pragma once

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/gl/GlApi.h"
#include "engine/render/gl/GlDevice.h"

namespace zel::test {

class GlTestContext {
public:
    GlTestContext(int w, int h) : w_(w), h_(h) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error_ = SDL_GetError();
            return;
        }
        // One extra hold on the GL library for the whole process: unloading the driver at the
        // end of a test leaves its one-time allocations to be reported as leaks of an unknown
        // module.
        static bool held = SDL_GL_LoadLibrary(nullptr) == 0;
        (void)held;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        window_ = SDL_CreateWindow("test", 0, 0, w, h, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window_) ctx_ = SDL_GL_CreateContext(window_);
        if (!ctx_) {
            error_ = SDL_GetError();
            return;
        }
        SDL_GL_MakeCurrent(window_, ctx_);
        if (!gl::Load(error_)) {
            SDL_GL_DeleteContext(ctx_);
            ctx_ = nullptr;
            return;
        }
        glViewport(0, 0, w, h);
        device_ = std::make_unique<GlDevice>();
        SetGpu(device_.get());  // the interface draws through the device
    }
    ~GlTestContext() {
        if (ctx_) {
            SetGpu(nullptr);
            device_.reset();  // its handles die with the context
            SDL_GL_MakeCurrent(window_, nullptr);
            SDL_GL_DeleteContext(ctx_);
        }
        if (window_) SDL_DestroyWindow(window_);
    }
    bool ok() const { return ctx_ != nullptr; }
    const std::string& error() const { return error_; }

    void Clear(float r, float g, float b) {
        glClearColor(r, g, b, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // RGBA rows, bottom row first (GL's origin).
    std::vector<uint8_t> Read() const {
        std::vector<uint8_t> px(static_cast<size_t>(w_) * h_ * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w_, h_, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return px;
    }

private:
    int w_, h_;
    SDL_Window* window_ = nullptr;
    SDL_GLContext ctx_ = nullptr;
    std::unique_ptr<GlDevice> device_;
    std::string error_;
};

}  // namespace zel::test
