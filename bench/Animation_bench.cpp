// Cost of the animation phase for a level's worth of animators (the game's player and trampoline
// templates, kept busy with landings, falls and throws, their events sent to the game's own
// receivers), and the heap allocations per frame once warm (counted by a replaced operator new;
// the aim is zero).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/run/World.h"
#include "engine/scene/ProjectSettings.h"
#include "engine/scene/Template.h"
#include "game/Level.h"
#include "game/M_Level.h"
#include "support/AllocationCounter.h"

namespace {

using namespace zel;

// The game's own player and trampoline templates, each as a level builds it; the animator of
// each is what the phase drives.
struct Rigs {
    std::shared_ptr<const Template> player, trampoline;

    explicit Rigs(World& w) {
        std::string error;
        if (!ProjectSettings::LoadFile(w.ContentPath("project.json"), w.settings(), error))
            throw std::runtime_error(error);
        // The player looks its level up; a level without a tower keeps it idle in the air.
        w.scene().CreateGameObject("M_Level")->AddComponent<M_Level>();
        w.scene().CreateGameObject("Level")->AddComponent<Level>()->SetEnabled(false);
        player = w.assets().Load<Template>("templates/Player.json", error);
        if (player) trampoline = w.assets().Load<Template>("templates/Trampoline.json", error);
        if (!player || !trampoline) throw std::runtime_error(error);
    }

    static Animator* Make(World& w, const Template& tpl, int i) {
        GameObject* root =
            Instantiate(w, tpl, Vec3{static_cast<float>(i) * 3.0f, 0, 0}, Quat{1, 0, 0, 0});
        Animator* a = root ? root->GetComponentInChildren<Animator>() : nullptr;
        if (!a) throw std::runtime_error("a template without an animator");
        return a;
    }
};

// range(0) players and range(1) trampolines; every animator gets a landing or a fall about
// once a second, staggered so that transitions happen in most frames.
void BM_AnimationPhase(benchmark::State& state) {
    World world;
    Rigs rigs(world);
    std::vector<Animator*> players, trampolines;
    for (int i = 0; i < state.range(0); ++i) players.push_back(Rigs::Make(world, *rigs.player, i));
    for (int i = 0; i < state.range(1); ++i)
        trampolines.push_back(Rigs::Make(world, *rigs.trampoline, i));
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
