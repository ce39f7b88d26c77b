// One frame of a 40-trampoline tower turning under a drag: the tower's step with the drag, the
// recolouring of every ring with the combo count, and the 40 cloth surfaces following their
// springs; alone, and as part of a whole frame of the world (physics, animation). Heap
// allocations per frame after warm-up are counted too.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/run/World.h"
#include "engine/scene/Template.h"
#include "game/Level.h"
#include "game/M_Level.h"
#include "player/Player.h"
#include "support/AllocationCounter.h"
#include "support/SpiralTower.h"
#include "tower/Tower.h"
#include "tower/Trampoline.h"
#include "tower/TrampolineMesh.h"

namespace {

using namespace zel;

constexpr int kTrampolines = 40;
constexpr float kFrame = 1.0f / 60.0f;

struct TurningTower {
    World world;
    Player* player = nullptr;
    Tower* tower = nullptr;

    TurningTower() {
        world.scene().CreateGameObject("M_Level")->AddComponent<M_Level>();
        Level* level = world.scene().CreateGameObject("Level")->AddComponent<Level>();
        level->SetEnabled(false);
        GameObject* pg = world.scene().CreateGameObject("Player");
        pg->transform().SetPosition({0, 60, -3.1f});
        auto* body = pg->AddComponent<Rigidbody>();
        body->isKinematic = true;
        player = pg->AddComponent<Player>();
        player->SetEnabled(false);
        player->rb = body;
        player->isMove = true;
        level->currentPlayer = player;

        std::string error;
        auto tpl = Template::FromText(world, bench::SpiralTowerText(kTrampolines),
                                      "bench_tower.json", error);
        if (!tpl) throw std::runtime_error(error);
        tower = Instantiate(world, *tpl)->GetComponent<Tower>();
        // Some visited, so the recolouring paints both colours.
        for (int i = 0; i < kTrampolines; i += 3) tower->trampolines[i]->isVisited = true;
    }
};

template <class F>
void Measure(benchmark::State& state, F&& frame) {
    for (int i = 0; i < 120; ++i) frame(i);  // warm-up: materials copied, buffers grown
    long frames = 0;
    long before = bench::AllocationCount();
    for (auto _ : state) frame(static_cast<int>(frames++));
    long allocs = bench::AllocationCount() - before;
    state.counters["allocs_per_frame"] = double(allocs) / double(frames ? frames : 1);
}

// The tower's own work in one frame, called directly.
void BM_TowerTurningFrame(benchmark::State& state) {
    TurningTower t;
    t.world.Frame(kFrame);
    t.world.time.deltaTime = kFrame;
    std::vector<TrampolineMesh*> surfaces;
    for (const Ref<Trampoline>& tr : t.tower->trampolines)
        surfaces.push_back(tr->trampolineMesh.get());
    Measure(state, [&](int i) {
        t.tower->RotateByDrag(0, {300, 500}, {i % 2 ? 6.0f : 4.0f, 0});
        t.tower->Update();
        t.tower->SetTrampolineColorsAndComboCount();
        for (TrampolineMesh* m : surfaces) m->AdjustTrampolineMesh();
        t.tower->LateUpdate();
        benchmark::DoNotOptimize(t.tower->transform().rotation());
    });
}
BENCHMARK(BM_TowerTurningFrame)->Unit(benchmark::kMicrosecond);

// A whole frame of the world with the finger moving: input, the tower's step, the springs'
// physics, 40 trampoline animators and the cloth surfaces (no renderer).
void BM_TowerTurningWorldFrame(benchmark::State& state) {
    TurningTower t;
    Input& in = t.world.Module<Input>();
    in.InjectPointerDown({300, 500});
    t.world.Frame(kFrame);
    float x = 300;
    Measure(state, [&](int i) {
        x += i % 2 ? 6.0f : -4.0f;
        in.InjectPointerMove({x, 500});
        t.tower->SetTrampolineColorsAndComboCount();
        t.world.Frame(kFrame);
    });
}
BENCHMARK(BM_TowerTurningWorldFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
