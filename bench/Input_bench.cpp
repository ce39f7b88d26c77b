// Cost of the input phase with two fingers dragging and a few drag listeners, and the heap
// allocations per frame once warm (counted by a replaced operator new; the aim is zero).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>

#include "engine/input/Input.h"
#include "engine/run/World.h"
#include "engine/scene/Scene.h"
#include "support/AllocationCounter.h"

namespace {

using namespace zel;

struct Turner : Component {
    float yaw = 0;
    void OnDrag(int finger, Vec2, Vec2 delta) {
        if (finger == 0) yaw += delta.x;
    }
};

void BM_InputFrame(benchmark::State& state) {
    World world;
    Input& input = world.Module<Input>();
    for (int i = 0; i < 4; ++i) {
        auto* t = world.scene().CreateGameObject("turner")->AddComponent<Turner>();
        input.AddDragMoveListener(*t, &Turner::OnDrag);
    }
    input.InjectFingerDown(1, {100, 100});
    input.InjectFingerDown(2, {300, 300});
    world.Step(1.0f / 60.0f, 10);
    float x = 100;
    long before = zel::bench::AllocationCount();
    long frames = 0;
    for (auto _ : state) {
        x += 1;
        input.InjectFingerMove(1, {x, 100});
        input.InjectFingerMove(2, {x + 200, 300});
        world.Frame(1.0f / 60.0f);
        ++frames;
    }
    state.counters["allocs/frame"] =
        static_cast<double>(zel::bench::AllocationCount() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_InputFrame);

}  // namespace
