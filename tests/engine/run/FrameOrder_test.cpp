// The frame's phase order as one table: every kind of work that a frame runs logs into one list,
// and the list of each frame must read exactly as the table says.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/run/Routine.h"
#include "engine/run/World.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/tween/Tweens.h"
#include "support/HeadlessApp.h"

using namespace zel;

namespace {

std::vector<std::string> gOrder;

struct OrderModule final : WorldModule {
    using WorldModule::WorldModule;
    void FixedStepTweens(float) override { gOrder.push_back("module fixed tweens"); }
    void PhysicsStep(float) override { gOrder.push_back("module physics step"); }
    void PhysicsEvents() override { gOrder.push_back("module physics events"); }
    void Input() override { gOrder.push_back("module input"); }
    void FrameTweens(float) override { gOrder.push_back("module frame tweens"); }
    void Animate(float) override { gOrder.push_back("module animate"); }
    void Render() override { gOrder.push_back("module render"); }
    void RenderOverlay() override { gOrder.push_back("module overlay"); }
    void EndOfFrame() override { gOrder.push_back("module end of frame"); }
};

struct OrderProbe : Component {
    static void Describe(TypeBuilder<OrderProbe>& r);
    void FixedUpdate() override { gOrder.push_back("FixedUpdate"); }
    void Update() override { gOrder.push_back("Update"); }
    void LateUpdate() override { gOrder.push_back("LateUpdate"); }
    void Ping() { gOrder.push_back("delayed call"); }
    void Step() { gOrder.push_back("animation event"); }
    Routine EveryFrame() {
        for (;;) {
            gOrder.push_back("routine");
            co_await NextFrame();
        }
    }
};

ZEL_COMPONENT(OrderProbe) {
    r.Method("Ping", &OrderProbe::Ping);
    r.Method("Step", &OrderProbe::Step);
}

}  // namespace

TEST(FrameOrder, EveryKindOfWorkRunsInItsPhase) {
    TypeRegistry::Get().Add<OrderProbe>("OrderProbe");
    test::TempDir content;
    std::ofstream(content.path() / "probe.json") << R"({"states": [{"name": "A", "clip":
        {"length": 1, "events": [{"time": 0.03, "method": "Step"}]}}]})";
    WorldOptions options;
    options.contentRoot = content.path();
    test::HeadlessApp app(options);
    World& w = app.world();
    // The test module is made first, yet runs after the engine's modules in every slot: the
    // order within a slot is each module's place, not who touched it first.
    w.Module<OrderModule>();
    auto& tweens = w.Module<Tweens>();
    GameObject* go = app.Create("probe");
    auto* probe = go->AddComponent<OrderProbe>();
    std::string error;
    auto* animator = go->AddComponent<Animator>();
    animator->SetController(w.assets().Load<AnimatorController>("probe.json", error));
    ASSERT_TRUE(error.empty()) << error;
    float value = 0;
    tweens.FloatTo(
        *go, [&] { return value; }, [&](float v) { value = v, gOrder.push_back("frame tween"); }, 1,
        10);
    tweens
        .FloatTo(
            *go, [&] { return value; },
            [&](float v) { value = v, gOrder.push_back("physics-step tween"); }, 1, 10)
        .SetUpdate(TweenUpdate::FixedStep);
    probe->StartRoutine(probe->EveryFrame());
    probe->Invoke("Ping", 0.03f);
    gOrder.clear();

    // Within a slot, modules run in their order (the test module comes last).
    const std::vector<std::string> step = {"FixedUpdate", "physics-step tween",
                                           "module fixed tweens", "module physics step",
                                           "module physics events"};
    auto frame = [&](std::vector<std::string> before, std::vector<std::string> afterUpdate,
                     std::vector<std::string> animation) {
        std::vector<std::string> f = step;
        f.insert(f.end(), {"module input", "Update", "routine"});
        f.insert(f.end(), afterUpdate.begin(), afterUpdate.end());
        f.insert(f.end(), {"frame tween", "module frame tweens"});
        f.insert(f.end(), animation.begin(), animation.end());
        f.push_back("module animate");
        f.insert(f.end(), {"LateUpdate", "module render", "module overlay", "module end of frame"});
        f.insert(f.begin(), before.begin(), before.end());
        return f;
    };
    // One physics step per 0.02 s frame; the delayed call and the animation event fall due in
    // the second frame.
    const std::vector<std::vector<std::string>> table = {
        frame({}, {}, {}),
        frame({}, {"delayed call"}, {"animation event"}),
        frame({}, {}, {}),
    };
    for (size_t i = 0; i < table.size(); ++i) {
        gOrder.clear();
        app.Step(0.02f);
        EXPECT_EQ(gOrder, table[i]) << "frame " << i + 1;
    }
}
