// One frame of the game scene in play — physics, player, tower, camera rig, interface, with the
// null renderer — while the autoplay bot plays, against the physics step of the same scene
// alone; and the heap allocations of a frame after warm-up.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bot/AutoPlayer.h"
#include "engine/audio/AudioModule.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/SceneManager.h"
#include "engine/platform/Screen.h"
#include "engine/run/World.h"
#include "support/AllocationCounter.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kLevel = 19;  // counted from 0: its tower has the most trampolines and bars
// Frames measured: they all fall inside the level (the bot takes over 40 s on it), so neither
// the end screens nor the rebuild of a level are counted.
constexpr int kFramesInPlay = 1500;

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
        zel::Screen::SetSize(540, 960);
        zel::WorldOptions o;
        o.dataDir = data.path;
        o.headless = true;
        world = std::make_unique<zel::World>(o);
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
    for (auto _ : state) {
        run.world->Frame(kFrame);
        ++frames;
    }
    long allocs = zel::bench::AllocationCount() - before;
    state.counters["allocs_per_frame"] = double(allocs) / double(frames ? frames : 1);
}
BENCHMARK(BM_GameFrame)->Unit(benchmark::kMicrosecond)->Iterations(kFramesInPlay);

// The physics module's share: the fixed steps one 1/60 s frame holds (0.02 s each, so 5 in 6
// frames), on the same scene.
void BM_GamePhysicsStepOnly(benchmark::State& state) {
    GameRun run;
    if (!run.ok) return state.SkipWithError("the game scene did not load");
    auto& physics = run.world->Module<zel::PhysicsWorld>();
    const float step = run.world->time.fixedDeltaTime;
    for (auto _ : state) physics.PhysicsStep(step);
    state.counters["steps_per_frame"] = double(kFrame / step);
}
BENCHMARK(BM_GamePhysicsStepOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
