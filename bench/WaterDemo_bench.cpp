// Cost of a frame of the water demo scene on the offscreen GLES context (540 × 960): everything
// on, without the planar reflection, without the sun's shadow camera, and without both; beside
// it, in the same run, the same pool as a plain lit scene (every water effect taken out, the
// ordinary lit shader on every object), the yardstick for the water's own cost: compare the
// ratio of the two, which stays put when a busy machine slows both. CPU time is that of the
// whole process, so on a machine without a GPU it includes Mesa's software rasteriser threads:
// the total work of a frame. Also the heap allocations of a warmed-up frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/platform/SceneManager.h"
#include "engine/render/Camera.h"
#include "engine/render/Display.h"
#include "engine/render/GpuDevice.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "engine/run/World.h"
#include "engine/scene/Scene.h"
#include "support/AllocationCounter.h"
#include "water/LiquidSampleObject.h"
#include "water/ReflectCamera.h"
#include "water/SunLight.h"

namespace {

using namespace zel;

[[noreturn]] void Fail(const std::string& why) {
    std::fprintf(stderr, "WaterDemo_bench: %s\n", why.c_str());
    std::exit(1);
}

// One offscreen context for the whole run; each case attaches a fresh world to it.
Display& Offscreen() {
    static std::unique_ptr<Display> d = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        DisplayOptions o;
        o.headless = true;
        std::string error;
        auto disp = Display::Create(o, error);
        if (!disp) Fail(error);
        return disp;
    }();
    return *d;
}

struct WaterDemo {
    std::unique_ptr<World> world;

    WaterDemo() {
        Display& display = Offscreen();
        std::string error;
        world = std::make_unique<World>();
        display.Attach(*world);
        if (!SceneManager::LoadProjectSettings(*world, error)) Fail(error);
        int index = world->settings().SceneIndex("water");
        if (index < 0 || !world->Module<SceneManager>().LoadSceneNow(index, error))
            Fail(index < 0 ? "no water scene" : error);
    }
    ~WaterDemo() {
        Offscreen().Detach();
        world.reset();
    }
    void Switch(bool reflection, bool shadow) {
        std::vector<ReflectCamera*> mirrors;
        std::vector<SunLight*> suns;
        world->scene().FindObjectsOfType(mirrors);
        world->scene().FindObjectsOfType(suns);
        if (mirrors.empty() || suns.empty()) Fail("the water scene needs a reflection and a sun");
        for (ReflectCamera* m : mirrors) m->SetEnabled(reflection);
        // The reflection switched the main camera's depth texture on; it goes with it.
        if (!reflection)
            if (Camera* main = Camera::main()) main->depthTextureMode = DepthTextureMode::None;
        for (SunLight* s : suns)
            if (Camera* c = s->GetComponent<Camera>()) c->SetEnabled(shadow);
    }
    // The same pool with nothing of the water left: the plain lit frame of the same size.
    void MakePlain() {
        for (const char* name : {"Water", "Caustics", "Volume Light", "Sun", "ReflectCamera"})
            if (GameObject* go = world->scene().Find(name)) world->scene().Destroy(go);
        std::vector<MeshRenderer*> renderers;
        world->scene().FindObjectsOfType(renderers);
        auto lit = Shader::Find("Lit");
        for (MeshRenderer* r : renderers) {
            if (!r->sharedMaterial()) continue;
            auto plain = std::make_shared<Material>(*r->sharedMaterial());
            plain->SetShader(lit);
            r->SetSharedMaterial(plain);
        }
        std::vector<LiquidSampleObject*> stirring;
        world->scene().FindObjectsOfType(stirring);
        for (LiquidSampleObject* s : stirring) world->scene().Destroy(s);
    }
};

void Measure(benchmark::State& state, WaterDemo& demo) {
    // Warm-up: programs built, meshes uploaded, pooled textures made, the ripples under way.
    for (int i = 0; i < 120; ++i) demo.world->Frame(1.0f / 60.0f);
    Gpu().Flush();
    long before = zel::bench::AllocationCount();
    long frames = 0;
    for (auto _ : state) {
        demo.world->Frame(1.0f / 60.0f);
        ++frames;
    }
    Gpu().Flush();
    state.counters["allocs/frame"] = static_cast<double>(zel::bench::AllocationCount() - before) /
                                     static_cast<double>(frames ? frames : 1);
}

// Arguments: reflection on, shadow camera on.
void BM_WaterDemoFrame(benchmark::State& state) {
    WaterDemo demo;
    // The simulator adds the reflection at start-up, in the first frame.
    demo.world->Frame(1.0f / 60.0f);
    demo.Switch(state.range(0) != 0, state.range(1) != 0);
    Measure(state, demo);
}
BENCHMARK(BM_WaterDemoFrame)
    ->ArgNames({"reflection", "shadow"})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({0, 0})
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

void BM_PlainLitFrame(benchmark::State& state) {
    WaterDemo demo;
    demo.world->Frame(1.0f / 60.0f);
    demo.MakePlain();
    Measure(state, demo);
}
BENCHMARK(BM_PlainLitFrame)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

}  // namespace
