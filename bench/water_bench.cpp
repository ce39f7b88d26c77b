// The water's wave step on the offscreen GLES context (force pass, wave pass, normal pass, the
// copies) at 256² and 512², beside a plain full-screen copy of the same texture in the same run,
// and the heap allocations a step makes once warmed up. Every iteration waits for the GPU
// (glFinish), so the times are the rasteriser's work, not just the commands' recording.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <string>

#include "engine/render/Camera.h"
#include "engine/render/Display.h"
#include "engine/render/GpuDevice.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderTexture.h"
#include "engine/run/World.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneLoader.h"
#include "support/AllocationCounter.h"
#include "support/OffscreenDisplay.h"
#include "water/LiquidSampleCamera.h"
#include "water/LiquidSimulator.h"

namespace {

using namespace zel;

// A water of 8 × 8 units on a size² simulation, a ball-sized stamp queued every step.
struct Water {
    World world;
    LiquidSimulator* sim = nullptr;
    LiquidSampleCamera* cam = nullptr;
    std::shared_ptr<Mesh> stamp = Primitives::Get(PrimitiveType::Sphere);
    Mat4 at = glm::scale(glm::translate(Mat4(1.0f), Vec3(1, 0, -1)), Vec3(0.8f));

    explicit Water(int size) {
        bench::OffscreenDisplay("water_bench");
        const std::string text =
            R"({"objects": [{"name": "Water", "components": [{"type": "LiquidSimulator",
            "geometryCellSize": 0.1, "liquidWidth": 8, "liquidLength": 8, "liquidDepth": 2,
            "m_Viscosity": 0.4, "m_Velocity": 0.7, "m_ForceFactor": 0.1,
            "m_LiquidMaterial": "materials/water.json", "heightMapSize": )" +
            std::to_string(size) + "}]}]}";
        SceneDesc desc;
        std::string error;
        if (!SceneLoader::ParseText(world, text, "water_bench", false, desc, error) ||
            !SceneLoader::Build(world, desc, {}, nullptr, error)) {
            std::fprintf(stderr, "water_bench: %s\n", error.c_str());
            std::exit(1);
        }
        sim = world.scene().Find("Water")->GetComponent<LiquidSimulator>();
        world.Frame(1.0f / 60.0f);  // start-up; the sampling camera renders once
        cam = sim->m_SampleCamera.get();
        if (!cam) {
            std::fprintf(stderr, "water_bench: the water did not start\n");
            std::exit(1);
        }
        for (int i = 0; i < 60; ++i) Step();  // programs built, pool and lists at full size
    }

    void Step() {
        LiquidSimulator::DrawMesh(stamp, at);
        cam->m_Camera->Render();
        Gpu().Flush();
    }
};

// The yardstick: one full-screen pass copying the height map into a texture of its size,
// finished. (A material is given so it is a drawn pass: a plain Blit between equal textures
// takes the framebuffer blit, which the step's own copies use.)
void Copy(Water& w, RenderTexture* dst) {
    static Material copy("Hidden/BlitCopy");
    Graphics::Blit(w.cam->m_HeightMap.get(), dst, &copy);
    Gpu().Flush();
}

double Seconds(const auto& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Each iteration is timed as one step; a copy runs beside it every iteration, so the ratio
// compares the two under the same conditions however the machine's load drifts.
void BM_WaveStep(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    Water w(size);
    // Its own texture, not the pool's: borrowing would take the one the step's render reuses.
    auto dst = std::make_shared<RenderTexture>(size, size, 16);
    Copy(w, dst.get());
    double steps = 0, copies = 0;
    long n = 0, allocs = 0;
    for (auto _ : state) {
        const long before = bench::AllocationCount();
        const double s = Seconds([&] { w.Step(); });
        allocs += bench::AllocationCount() - before;
        copies += Seconds([&] { Copy(w, dst.get()); });
        steps += s;
        ++n;
        state.SetIterationTime(s);
    }
    state.counters["allocs/step"] = static_cast<double>(allocs) / static_cast<double>(n);
    state.counters["x copy"] = steps / copies;
}
// The CPU column is the whole process's (llvmpipe rasterises on threads of its own).
BENCHMARK(BM_WaveStep)
    ->Arg(256)
    ->Arg(512)
    ->UseManualTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMicrosecond);

void BM_FullScreenCopy(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    Water w(size);
    // Its own texture, not the pool's: borrowing would take the one the step's render reuses.
    auto dst = std::make_shared<RenderTexture>(size, size, 16);
    Copy(w, dst.get());
    for (auto _ : state) Copy(w, dst.get());
}
BENCHMARK(BM_FullScreenCopy)
    ->Arg(256)
    ->Arg(512)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
