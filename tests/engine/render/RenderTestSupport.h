// Shared pieces of the renderer tests: one offscreen GLES display for the whole program, a
// world with a camera drawing into a small render texture, and pixel reads with tolerances.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Display.h"
#include "engine/render/GpuDevice.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "support/HeadlessApp.h"

namespace zel::test {

// The offscreen context lives from the first GPU test to the end of the program, and is never
// torn down: unloading Mesa at exit leaves dynamic-TLS records that crash the leak checker's
// exit-time scan. A static pointer keeps it reachable, so it is not reported as a leak. Every
// test starts on the null device (support/TestMain.cpp): this makes the display's current again.
inline Display& GpuDisplay() {
    static Display* d = [] {
        DisplayOptions o;
        o.headless = true;
        o.width = 64;
        o.height = 64;
        std::string error;
        auto disp = Display::Create(o, error);
        if (!disp) ADD_FAILURE() << "no offscreen GLES context: " << error;
        return disp.release();
    }();
    static GpuDevice* device = &Gpu();  // the display made its device current
    SetGpu(device);
    return *d;
}

// The shared display's size as the world's screen, as attaching the display would give it.
inline void UseGpuDisplaySize(World& w) {
    Screen::SetSize(w, GpuDisplay().width(), GpuDisplay().height());
}

inline Color ReadPixel(RenderTexture* rt, int x, int y) {
    Graphics::SetRenderTarget(rt);
    float px[4] = {};
    Graphics::ReadPixels(x, y, 1, 1, true, px);
    return {px[0], px[1], px[2], px[3]};
}

inline void ExpectColorNear(const Color& got, const Color& want, float tol, const char* where) {
    EXPECT_NEAR(got.r, want.r, tol) << where;
    EXPECT_NEAR(got.g, want.g, tol) << where;
    EXPECT_NEAR(got.b, want.b, tol) << where;
}

inline std::shared_ptr<Shader> TestShader(const std::string& name, const std::string& text) {
    std::string error;
    auto s = Shader::Parse(text, name, error);
    EXPECT_TRUE(s) << error;
    if (s) s->name = name;
    return s;
}

// A GPU world: camera at (0, 0, -3) looking along +z into a 32×32 texture, cleared to `bg`.
class GpuScene : public ::testing::Test {
protected:
    void SetUp() override {
        UseGpuDisplaySize(app.world());
        target = std::make_shared<RenderTexture>(32, 32, 24);
        target->name = "test target";
        auto* go = app.Create("Camera");
        go->transform().SetPosition({0, 0, -3});
        camera = go->AddComponent<Camera>();
        camera->SetTargetTexture(target);
        camera->backgroundColor = bg;
    }
    void TearDown() override { Graphics::SetInvertCulling(false); }
    Color Centre() { return ReadPixel(target.get(), 16, 16); }

    HeadlessApp app;
    Camera* camera = nullptr;
    std::shared_ptr<RenderTexture> target;
    Color bg{0.1f, 0.2f, 0.3f, 1.0f};
};

}  // namespace zel::test
