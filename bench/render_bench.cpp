// Cost of a rendered frame on the offscreen GLES context: 300 cubes sharing 3 lit materials seen
// by one camera, and the heap allocations a frame makes once warmed up.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "engine/physics/PrimitiveColliders.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Display.h"
#include "engine/render/GpuDevice.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderModule.h"
#include "engine/run/World.h"
#include "support/AllocationCounter.h"
#include "support/OffscreenDisplay.h"

namespace {

using namespace zel;

struct Scene300 {
    World world;
    Scene300() {
        bench::OffscreenDisplay("render_bench");
        Scene& s = world.scene();
        GameObject* cam = s.CreateGameObject("Camera");
        cam->transform().SetPosition({0, 0, -30});
        cam->AddComponent<Camera>();
        GameObject* sun = s.CreateGameObject("Sun");
        sun->transform().SetEulerAngles({50, 30, 0});
        sun->AddComponent<Light>();
        std::shared_ptr<Material> mats[3];
        const Color colors[3] = {{1, 0.3f, 0.2f}, {0.2f, 0.8f, 0.3f}, {0.3f, 0.4f, 1}};
        for (int i = 0; i < 3; ++i) {
            mats[i] = std::make_shared<Material>("Lit");
            mats[i]->SetColor(colors[i]);
        }
        for (int i = 0; i < 300; ++i) {
            GameObject* go = CreatePrimitive(s, PrimitiveType::Cube);
            go->transform().SetPosition({static_cast<float>(i % 20) - 9.5f,
                                         static_cast<float>(i / 20) * 1.2f - 9.0f, 0.0f});
            go->transform().SetEulerAngles(
                {static_cast<float>(i * 7), static_cast<float>(i * 13), 0});
            go->GetComponent<MeshRenderer>()->SetSharedMaterial(mats[i % 3]);
        }
        for (int i = 0; i < 10; ++i) world.Frame(1.0f / 60.0f);  // build programs, upload meshes
    }
};

// CPU time of the frame: culling, sorting, uniforms and GL calls, without waiting for the GPU.
void BM_Frame300Meshes(benchmark::State& state) {
    Scene300 s;
    long before = zel::bench::AllocationCount();
    long frames = 0;
    for (auto _ : state) {
        s.world.Frame(1.0f / 60.0f);
        ++frames;
    }
    Gpu().Flush();
    state.counters["allocs/frame"] =
        static_cast<double>(zel::bench::AllocationCount() - before) / static_cast<double>(frames);
    state.counters["draws/frame"] =
        static_cast<double>(s.world.Module<RenderModule>().drawCallsLastFrame());
}
BENCHMARK(BM_Frame300Meshes)->Unit(benchmark::kMicrosecond);

// The same frame including the software rasteriser's work (glFinish), for scale.
void BM_Frame300MeshesFinished(benchmark::State& state) {
    Scene300 s;
    for (auto _ : state) {
        s.world.Frame(1.0f / 60.0f);
        Gpu().Flush();
    }
}
BENCHMARK(BM_Frame300MeshesFinished)->Unit(benchmark::kMicrosecond);

}  // namespace
