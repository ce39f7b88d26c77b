// Cost of the animation phase for a level's worth of animators (player rigs and trampoline rigs
// from the game's content, kept busy with landings, falls and throws, events included), and the
// heap allocations per frame once warm (counted by a replaced operator new; the aim is zero).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/run/World.h"
#include "engine/scene/TypeRegistry.h"
#include "support/AllocationCounter.h"

namespace {

using namespace zel;

// Receives the events so that sending them is part of the measured cost.
struct BenchReceiver : Component {
    static void Describe(TypeBuilder<BenchReceiver>& r);
    long calls = 0;
    void Receive() { ++calls; }
};
ZEL_COMPONENT(BenchReceiver) {
    r.Method("TriggerPlayerJump", &BenchReceiver::Receive);
    r.Method("PlayJumpParticle", &BenchReceiver::Receive);
    r.Method("ThrowEnded", &BenchReceiver::Receive);
}

Animator* PlayerRig(World& w, int i) {
    Scene& s = w.scene();
    GameObject* root = s.CreateGameObject("player" + std::to_string(i));
    GameObject* hips = s.CreateGameObject("Hips", &root->transform());
    hips->transform().SetLocalPosition({0, 1, 0});
    GameObject* spine = s.CreateGameObject("Spine", &hips->transform());
    GameObject* chest = s.CreateGameObject("Chest", &spine->transform());
    s.CreateGameObject("Head", &s.CreateGameObject("Neck", &chest->transform())->transform());
    for (std::string side : {"L", "R"}) {
        s.CreateGameObject(
            "LowerArm." + side,
            &s.CreateGameObject("UpperArm." + side, &chest->transform())->transform());
        s.CreateGameObject(
            "LowerLeg." + side,
            &s.CreateGameObject("UpperLeg." + side, &hips->transform())->transform());
    }
    root->AddComponent<BenchReceiver>();
    auto* a = root->AddComponent<Animator>();
    std::string err;
    a->SetController(w.assets().Load<AnimatorController>("animations/player.controller.json", err));
    return a;
}

Animator* TrampolineRig(World& w, int i) {
    Scene& s = w.scene();
    GameObject* rig = s.CreateGameObject("trampoline" + std::to_string(i));
    s.CreateGameObject("Ring", &rig->transform());
    s.CreateGameObject("Springs", &rig->transform());
    rig->AddComponent<BenchReceiver>();
    auto* a = rig->AddComponent<Animator>();
    std::string err;
    a->SetController(
        w.assets().Load<AnimatorController>("animations/trampoline.controller.json", err));
    return a;
}

// range(0) players and range(1) trampolines; every animator gets a landing or a fall about
// once a second, staggered so that transitions happen in most frames.
void BM_AnimationPhase(benchmark::State& state) {
    TypeRegistry::Get().Add<BenchReceiver>("BenchReceiver");
    World world;
    std::vector<Animator*> players, trampolines;
    for (int i = 0; i < state.range(0); ++i) players.push_back(PlayerRig(world, i));
    for (int i = 0; i < state.range(1); ++i) trampolines.push_back(TrampolineRig(world, i));
    long frame = 0;
    auto drive = [&] {
        for (size_t i = 0; i < players.size(); ++i) {
            long phase = (frame + static_cast<long>(i) * 7) % 90;
            if (phase == 0) {
                players[i]->SetInteger("randGoUp", 0);
                players[i]->SetTrigger("Jump");
            } else if (phase == 60) {
                players[i]->SetInteger("randGoDown", static_cast<int>(i % 3));
                players[i]->SetTrigger("Floating");
            }
        }
        for (size_t i = 0; i < trampolines.size(); ++i)
            if ((frame + static_cast<long>(i) * 5) % 60 == 0) trampolines[i]->SetTrigger("jump");
        ++frame;
    };
    AnimationSystem& system = world.Module<AnimationSystem>();
    for (int i = 0; i < 240; ++i) {  // warm-up: every rig bound, every state visited
        drive();
        world.Frame(1.0f / 60.0f);
    }
    long allocations = 0, frames = 0;
    for (auto _ : state) {
        drive();
        long before = zel::bench::AllocationCount();
        system.Animate(1.0f / 60.0f);
        allocations += zel::bench::AllocationCount() - before;
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(frames);
    state.counters["animators"] = static_cast<double>(system.animatorCount());
}
BENCHMARK(BM_AnimationPhase)->Args({1, 40})->Args({100, 100});

}  // namespace
