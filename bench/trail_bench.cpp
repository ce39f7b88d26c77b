// The path-trail demo scene on the null renderer: one frame and its heap allocations after
// warm-up; and the follower alone with many clients on long lags, where each client's search
// for its place on the path is what a frame costs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "engine/platform/SceneManager.h"
#include "engine/render/Display.h"
#include "engine/run/World.h"
#include "support/AllocationCounter.h"
#include "trail/FollowEnTrail.h"

namespace {

void BM_TrailSceneFrame(benchmark::State& state) {
    zel::DisplayOptions d;
    d.nullRenderer = true;
    std::string error;
    auto display = zel::Display::Create(d, error);
    zel::World world;
    display->Attach(world);
    if (!zel::SceneManager::LoadProjectSettings(world, error) ||
        !world.Module<zel::SceneManager>().LoadSceneNow(world.settings().SceneIndex("trail"),
                                                        error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (int i = 0; i < 600; ++i) world.Frame(1.0f / 60.0f);  // warm-up: the history fills
    long frames = 0;
    long before = zel::bench::AllocationCount();
    for (auto _ : state) {
        world.Frame(1.0f / 60.0f);
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        double(zel::bench::AllocationCount() - before) / double(frames ? frames : 1);
    display->Detach();
}
BENCHMARK(BM_TrailSceneFrame)->Unit(benchmark::kMicrosecond);

// A leader on a circle and `clients` followers, lags spread over 1 to 10 s and units.
struct Circler : zel::Component {
    zel::Ref<zel::FollowEnTrail> fet;
    void Update() override {
        float t = world().time.time;
        fet->leader->transform().SetPosition({10 * std::cos(t), 0, 10 * std::sin(t)});
    }
};

void BM_TrailFollowerClients(benchmark::State& state) {
    zel::World world;
    zel::GameObject* leader = world.scene().CreateGameObject("leader");
    auto* fet = zel::FollowEnTrail::Create(*leader);
    world.scene().CreateGameObject("driver")->AddComponent<Circler>()->fet = fet;
    const int clients = static_cast<int>(state.range(0));
    for (int i = 0; i < clients; ++i) {
        float lag = 1.0f + 9.0f * float(i) / float(clients);
        zel::GameObject* c = world.scene().CreateGameObject("client");
        if (i % 2)
            fet->AddDistanceClient(c, lag);
        else
            fet->AddTimeClient(c, lag);
    }
    for (int i = 0; i < 1200; ++i) world.Frame(1.0f / 60.0f);
    for (auto _ : state) world.Frame(1.0f / 60.0f);
    state.counters["samples_kept"] = double(fet->positionHistory.size());
}
BENCHMARK(BM_TrailFollowerClients)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
