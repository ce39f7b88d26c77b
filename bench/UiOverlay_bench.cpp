// Cost of laying out and drawing a menu-sized interface (4 screens, 24 buttons with pictures
// and captions, a counter whose text changes every frame) in an offscreen GLES 3 context, and
// the heap allocations per frame once warm (counted by a replaced operator new; the aim is 0).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <new>

#include "engine/render/gl/GlApi.h"
#include "engine/render/gl/GlDevice.h"
#include "engine/run/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiModule.h"
#include "support/AllocationCounter.h"

namespace {

using namespace zel;

GameObject* Element(World& w, const char* name, GameObject* parent, Vec2 aMin, Vec2 aMax, Vec2 size,
                    Vec2 pos) {
    GameObject* go = w.scene().CreateGameObject(name, &parent->transform());
    go->AddComponent<RectTransform>()->Set(aMin, aMax, {0.5f, 0.5f}, size, pos);
    return go;
}

Label* BuildMenu(World& w) {
    GameObject* canvas = w.scene().CreateGameObject("Canvas");
    canvas->AddComponent<Canvas>();
    Label* counter = nullptr;
    for (int s = 0; s < 4; ++s) {
        GameObject* screen = Element(w, "screen", canvas, {0, 0}, {1, 1}, {0, 0}, {0, 0});
        screen->AddComponent<Image>()->color = Color(0.1f * s, 0.2f, 0.3f, 0.25f);
        for (int b = 0; b < 6; ++b) {
            GameObject* btn = Element(w, "button", screen, {0.5f, 0.5f}, {0.5f, 0.5f}, {600, 140},
                                      {0, 700 - 260.0f * b});
            btn->AddComponent<Image>()->color = Color(0.2f, 0.6f, 0.3f);
            btn->AddComponent<Button>();
            GameObject* cap = Element(w, "caption", btn, {0, 0}, {1, 1}, {0, 0}, {0, 0});
            Label* l = cap->AddComponent<Label>();
            l->text = "Next Level";
            l->fontSize = 70;
        }
    }
    GameObject* gold = Element(w, "gold", canvas, {1, 1}, {1, 1}, {400, 120}, {-220, -80});
    counter = gold->AddComponent<Label>();
    counter->text.reserve(32);
    counter->fontSize = 80;
    return counter;
}

void BM_OverlayFrameGles(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    SDL_GL_LoadLibrary(nullptr);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_Window* win =
        SDL_CreateWindow("bench", 0, 0, 540, 960, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext ctx = win ? SDL_GL_CreateContext(win) : nullptr;
    if (!ctx) {
        state.SkipWithError("no offscreen GLES context");
        return;
    }
    SDL_GL_MakeCurrent(win, ctx);
    std::string glError;
    if (!gl::Load(glError)) {
        state.SkipWithError(glError.c_str());
        return;
    }
    auto device = std::make_unique<GlDevice>();
    SetGpu(device.get());
    {
        World world;
        Label* counter = BuildMenu(world);
        world.Step(1.0f / 60.0f, 5);
        glFinish();
        long before = zel::bench::AllocationCount(), frames = 0;
        char buf[32];
        for (auto _ : state) {
            std::snprintf(buf, sizeof buf, "%ld", 1000 + frames);
            counter->text.assign(buf);
            world.Frame(1.0f / 60.0f);
            glFinish();  // count the GPU work too: llvmpipe draws on the CPU
            ++frames;
        }
        state.counters["allocs/frame"] =
            static_cast<double>(zel::bench::AllocationCount() - before) /
            static_cast<double>(frames);
    }
    SetGpu(nullptr);
    device.reset();
    SDL_GL_DeleteContext(ctx);
    SDL_DestroyWindow(win);
}
BENCHMARK(BM_OverlayFrameGles)->Unit(benchmark::kMicrosecond);

// Layout and pointer routing alone, as a press lands on a button every frame; the argument is
// how many objects of the level share the scene (the interface never walks them).
void BM_OverlayPointerNoGpu(benchmark::State& state) {
    World world;
    for (long i = 0; i < state.range(0); ++i) world.scene().CreateGameObject("scenery");
    BuildMenu(world);
    auto& ui = world.Module<UiModule>();
    world.Step(1.0f / 60.0f, 5);
    long before = zel::bench::AllocationCount(), frames = 0;
    for (auto _ : state) {
        ui.PointerDown({270, 480});
        ui.PointerUp({270, 480});
        world.Frame(1.0f / 60.0f);
        ++frames;
    }
    state.counters["allocs/frame"] =
        static_cast<double>(zel::bench::AllocationCount() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_OverlayPointerNoGpu)->Arg(0)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
