// One frame of the game scene in play — physics, player, tower, camera rig, interface, with the
// null renderer — while the autoplay bot plays, against the physics the same frames do (the
// physics module's steps, timed inside those frames: the turning tower's colliders, the bouncing
// character, its ragdoll); and the heap allocations of a frame after warm-up, Bullet's included.
#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "bot/AutoPlayer.h"
#include "engine/audio/AudioModule.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/SceneManager.h"
#include "engine/run/World.h"
#include "engine/run/WorldModule.h"
#include "support/AllocationCounter.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
// Counted from 0: the level the bot plays longest (55 s, 26 landings, stuns), the largest tower.
constexpr int kLevel = 47;
// Frames measured: they all fall inside the level (240 + 1500 frames of its 3300), so neither
// the end screens nor the rebuild of a level are counted.
constexpr int kFramesInPlay = 1500;

// The main thread's CPU time: on a loaded machine wall time also counts the time the thread
// waited for a core, in one part of the frame more than in another.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Time spent in the physics module's step: a module placed just before it starts the clock, one
// placed just after stops it.
struct PhysicsClock {
    double started = 0;
    double seconds = 0;
    void Start() { started = ThreadSeconds(); }
    void Stop() { seconds += ThreadSeconds() - started; }
};
PhysicsClock gPhysicsClock;

template <bool kStart>
struct PhysicsBracket : zel::WorldModule {
    explicit PhysicsBracket(zel::World& w)
        : WorldModule(w, zel::module_order::kPhysics + (kStart ? -1 : 1)) {}
    // The step itself: the scene's colliders and bodies placed, Bullet's step, the results
    // written back. (The interpolation slots around it are a copy of a few transforms, not
    // worth a clock reading each.)
    void PhysicsStep(float) override { kStart ? gPhysicsClock.Start() : gPhysicsClock.Stop(); }
};

// The game scene, loaded from the content folder into a fresh data folder, on the last and
// longest level, with the bot in it and a few seconds played so that the level is under way.
struct GameRun {
    struct Folder {
        std::filesystem::path path = std::filesystem::temp_directory_path() / "zelvora-game-bench";
        Folder() { std::filesystem::remove_all(path), std::filesystem::create_directories(path); }
        ~Folder() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    } data;
    std::unique_ptr<zel::World> world;
    bool ok = false;

    GameRun() {
        zel::WorldOptions o;
        o.dataDir = data.path;
        o.headless = true;
        world = std::make_unique<zel::World>(o);
        world->Module<zel::PhysicsWorld>();
        world->Module<PhysicsBracket<true>>();
        world->Module<PhysicsBracket<false>>();
        world->Module<zel::AudioModule>().UseNullBackend();
        std::string error;
        world->Module<zel::Prefs>().store().SetInt("LevelNumber", kLevel);
        ok = zel::SceneManager::LoadProjectSettings(*world, error) &&
             world->Module<zel::SceneManager>().LoadSceneNow(world->settings().SceneIndex("game"),
                                                             error);
        if (!ok) return;
        world->scene().CreateGameObject("AutoPlayer")->AddComponent<zel::AutoPlayer>()->onLevelEnd =
            [](const zel::AutoPlayer::LevelResult&) {};
        for (int i = 0; i < 240; ++i) world->Frame(kFrame);
    }
};

void BM_GameFrame(benchmark::State& state) {
    GameRun run;
    if (!run.ok) return state.SkipWithError("the game scene did not load");
    long frames = 0;
    long before = zel::bench::AllocationCount();
    gPhysicsClock.seconds = 0;
    const double t0 = ThreadSeconds();
    for (auto _ : state) {
        run.world->Frame(kFrame);
        ++frames;
    }
    const double total = ThreadSeconds() - t0;
    long allocs = zel::bench::AllocationCount() - before;
    state.counters["allocs_per_frame"] = double(allocs) / double(frames ? frames : 1);
    // The whole frame over the physics inside it, in the same frames (main-thread CPU time).
    state.counters["x_physics"] = gPhysicsClock.seconds > 0 ? total / gPhysicsClock.seconds : 0;
}
BENCHMARK(BM_GameFrame)->Unit(benchmark::kMicrosecond)->Iterations(kFramesInPlay);

// The physics module's share of the same frames: each iteration plays a frame and counts only
// the main-thread CPU time its physics steps took (0.02 s steps, so 5 in 6 frames hold one).
void BM_GamePhysicsStepOnly(benchmark::State& state) {
    GameRun run;
    if (!run.ok) return state.SkipWithError("the game scene did not load");
    long steps = run.world->Module<zel::PhysicsWorld>().stepCount();
    long frames = 0;
    for (auto _ : state) {
        gPhysicsClock.seconds = 0;
        run.world->Frame(kFrame);
        state.SetIterationTime(gPhysicsClock.seconds);
        ++frames;
    }
    steps = run.world->Module<zel::PhysicsWorld>().stepCount() - steps;
    state.counters["steps_per_frame"] = double(steps) / double(frames ? frames : 1);
}
BENCHMARK(BM_GamePhysicsStepOnly)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(kFramesInPlay)
    ->UseManualTime();

}  // namespace
