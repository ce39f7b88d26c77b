// Cost of one frame of the loop with 1,000 objects whose components override Update,
// LateUpdate and FixedUpdate, and the heap allocations such a frame makes after warm-up.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/run/World.h"

namespace {
std::atomic<long> gAllocations{0};
}

void* operator new(std::size_t n) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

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
    long before = gAllocations.load();
    for (auto _ : state) {
        world.Frame(1.0f / 60.0f);
        ++frames;
    }
    long allocs = gAllocations.load() - before;
    state.counters["allocs_per_frame"] = double(allocs) / double(frames ? frames : 1);
}
BENCHMARK(BM_FrameWith1000Objects)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
