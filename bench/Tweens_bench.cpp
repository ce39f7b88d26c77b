// Cost of one frame with 1,000 running tweens that restart themselves as they complete, and the
// heap allocations per frame once the record pool is warm (counted by a replaced operator new).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>

#include "engine/run/World.h"
#include "engine/tween/Tweens.h"
#include "support/AllocationCounter.h"

namespace {

using namespace zel;

// A pulse that starts its next tween from its completion: the steady churn of a game.
struct Pulse {
    Tweens* tweens;
    Transform* t;
    float sign = 1;
    void Go() {
        sign = -sign;
        tweens->ScaleBy(*t, Vec3(0.5f * sign), 0.25f).SetEase(Ease::OutQuad).OnComplete([this] {
            Go();
        });
    }
};

void BM_TweenFrame(benchmark::State& state) {
    World world;
    Tweens& tweens = world.Module<Tweens>();
    std::vector<Pulse> pulses(static_cast<size_t>(state.range(0)));
    for (size_t i = 0; i < pulses.size(); ++i) {
        auto* go = world.scene().CreateGameObject("p" + std::to_string(i));
        pulses[i] = {&tweens, &go->transform()};
        pulses[i].Go();
        // Half of them move at the physics step as well.
        if (i % 2)
            tweens.MoveBy(go->transform(), Vec3(0, 1, 0), 1e6f).SetUpdate(TweenUpdate::FixedStep);
    }
    world.Step(1.0f / 60.0f, 120);  // warm-up: every pool has reached its size
    long before = zel::bench::AllocationCount();
    long frames = 0;
    for (auto _ : state) {
        world.Frame(1.0f / 60.0f);
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(zel::bench::AllocationCount() - before) / static_cast<double>(frames);
    state.counters["running"] = tweens.runningCount();
}
BENCHMARK(BM_TweenFrame)->Arg(1000);

}  // namespace
