// Whole frames of the world with the real player character beside a 40-trampoline tower: in the
// air as the animated body, tumbling as the ragdoll, and switching to the ragdoll and back.
// Time per frame and heap allocations per frame after warm-up (Bullet's own allocations
// included).
#include <LinearMath/btAlignedAllocator.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "engine/physics/Rigidbody.h"
#include "engine/run/World.h"
#include "engine/scene/ProjectSettings.h"
#include "engine/scene/Template.h"
#include "game/Level.h"
#include "game/M_Level.h"
#include "player/Player.h"
#include "support/AllocationCounter.h"
#include "support/SpiralTower.h"
#include "tower/Tower.h"

namespace {

using namespace zel;

void* CountedAlloc(size_t n) {
    zel::bench::CountAllocation();
    return std::malloc(n ? n : 1);
}
void CountedFree(void* p) {
    std::free(p);
}

constexpr int kTrampolines = 40;
constexpr float kFrame = 1.0f / 60.0f;

struct PlayerBeside40 {
    World world;
    Player* player = nullptr;

    PlayerBeside40() {
        std::string error;
        if (!ProjectSettings::LoadFile(world.ContentPath("project.json"), world.settings(), error))
            throw std::runtime_error(error);
        world.scene().CreateGameObject("M_Level")->AddComponent<M_Level>();
        Level* level = world.scene().CreateGameObject("Level")->AddComponent<Level>();
        level->SetEnabled(false);
        auto playerTpl = world.assets().Load<Template>("templates/Player.json", error);
        if (!playerTpl) throw std::runtime_error(error);
        player = Instantiate(world, *playerTpl)->GetComponent<Player>();
        level->currentPlayer = player;

        auto tpl = Template::FromText(world, bench::SpiralTowerText(kTrampolines),
                                      "bench_tower.json", error);
        if (!tpl) throw std::runtime_error(error);
        level->currentTower = Instantiate(world, *tpl)->GetComponent<Tower>();
        world.Frame(kFrame);  // the player's start: placed over the first trampoline
        // Then well out beside the tower, where it meets nothing.
        player->transform().SetPosition({8, 150, 0});
        player->isMove = true;
    }

    // Keeps the character in the air: a fresh jump whenever it has fallen two units.
    void Relaunch(float& top) {
        Rigidbody* rb = player->rb.get();
        float y = rb->transform().position().y;
        if (y > top - 2.0f) return;
        if (player->isRagdoll) {
            float h = rb->velocity().y;
            for (const Ref<Rigidbody>& b : player->ragdollRigidbodies)
                b->SetVelocity(math::kUp * (6.0f + (b->velocity().y - h)));
        } else {
            rb->SetVelocity(math::kUp * 6.0f);
            player->canFall = true;
        }
        top = y;
    }
};

template <class F>
void Measure(benchmark::State& state, F&& frame) {
    btAlignedAllocSetCustom(CountedAlloc, CountedFree);
    for (int i = 0; i < 240; ++i) frame(i);  // warm-up: pools, lists and buffers at full size
    long frames = 0;
    long before = bench::AllocationCount();
    for (auto _ : state) frame(static_cast<int>(frames++));
    long allocs = bench::AllocationCount() - before;
    state.counters["allocs_per_frame"] = double(allocs) / double(frames ? frames : 1);
    btAlignedAllocSetCustom(nullptr, nullptr);
}

// Mid-jump: the animated body rising and falling, its animator, fall gravity and trails on.
void BM_PlayerMidJumpFrame(benchmark::State& state) {
    PlayerBeside40 s;
    s.player->UpdateJumpComboCount(4);
    float top = 150;
    Measure(state, [&](int) {
        s.Relaunch(top);
        s.world.Frame(kFrame);
    });
}
BENCHMARK(BM_PlayerMidJumpFrame)->Unit(benchmark::kMicrosecond);

// Mid-ragdoll: eleven jointed bodies tumbling, the stun stars following the head.
void BM_PlayerMidRagdollFrame(benchmark::State& state) {
    PlayerBeside40 s;
    s.player->TransitionToRagdoll(1, true);
    float top = 150;
    Measure(state, [&](int) {
        s.Relaunch(top);
        s.world.Frame(kFrame);
    });
}
BENCHMARK(BM_PlayerMidRagdollFrame)->Unit(benchmark::kMicrosecond);

// A stun's switch to the ragdoll and the bounce's switch back with its pose blend, every
// twentieth frame each way; the frames between them run as usual.
void BM_PlayerRagdollRoundTripFrame(benchmark::State& state) {
    PlayerBeside40 s;
    float top = 150;
    Measure(state, [&](int i) {
        if (i % 40 == 0) s.player->TransitionToRagdoll(i % 80 ? 1.0f : -1.0f, true);
        if (i % 40 == 20) s.player->TransitionToAnimation();
        s.Relaunch(top);
        s.world.Frame(kFrame);
    });
}
BENCHMARK(BM_PlayerRagdollRoundTripFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
