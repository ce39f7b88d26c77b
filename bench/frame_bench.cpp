// Cost of one frame of the loop with 1,000 objects whose components override Update,
// LateUpdate and FixedUpdate, and the heap allocations such a frame makes after warm-up.
#include <benchmark/benchmark.h>

#include "engine/run/World.h"
#include "support/AllocationCounter.h"

namespace {

struct Spinner : zel::Component {
    float angle = 0;
    float sink = 0;
    void FixedUpdate() override { angle += 1.0f; }
    void Update() override { transform().SetLocalRotation(zel::math::Euler(0, angle, 0)); }
    void LateUpdate() override { sink += transform().position().x; }
};

void BM_FrameWith1000Objects(benchmark::State& state) {
    zel::World world;
    for (int i = 0; i < 1000; ++i) {
        auto* go = world.scene().CreateGameObject("o");
        go->transform().SetLocalPosition({float(i), 0, 0});
        go->AddComponent<Spinner>();
    }
    for (int i = 0; i < 120; ++i) world.Frame(1.0f / 60.0f);  // warm-up
    long frames = 0;
    long before = zel::bench::AllocationCount();
    for (auto _ : state) {
        world.Frame(1.0f / 60.0f);
        ++frames;
    }
    long allocs = zel::bench::AllocationCount() - before;
    state.counters["allocs_per_frame"] = double(allocs) / double(frames ? frames : 1);
}
BENCHMARK(BM_FrameWith1000Objects)->Unit(benchmark::kMicrosecond);

}  // namespace
