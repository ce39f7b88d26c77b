// The frame's phase order and the component lifecycle, recorded from a few components.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/scene/TypeRegistry.h"
#include "support/HeadlessApp.h"

using namespace zel;

namespace {

std::vector<std::string> gLog;

struct Recorder : Component {
    std::string tag;
    void OnCreate() override { gLog.push_back(tag + ".OnCreate"); }
    void OnEnable() override { gLog.push_back(tag + ".OnEnable"); }
    void Start() override { gLog.push_back(tag + ".Start"); }
    void FixedUpdate() override { gLog.push_back(tag + ".FixedUpdate"); }
    void Update() override { gLog.push_back(tag + ".Update"); }
    void LateUpdate() override { gLog.push_back(tag + ".LateUpdate"); }
    void OnDisable() override { gLog.push_back(tag + ".OnDisable"); }
    void OnDestroy() override { gLog.push_back(tag + ".OnDestroy"); }
};

// Spawns a Recorder during its first Update, and destroys a victim during its second.
struct Spawner : Component {
    Ref<GameObject> victim;
    int updates = 0;
    void Update() override {
        ++updates;
        if (updates == 1) {
            auto* go = gameObject().scene().CreateGameObject("late");
            auto* r = go->AddComponent<Recorder>();
            (void)r;
        } else if (updates == 2) {
            gameObject().scene().Destroy(victim.get());
            gLog.push_back(std::string("victim present: ") + (victim != nullptr ? "yes" : "no"));
        }
    }
};

struct Silent : Component {};

}  // namespace

TEST(FrameLoop, PhaseOrderAndLifecycle) {
    gLog.clear();
    test::HeadlessApp app;
    auto* a = app.Create("a");
    auto* ra = a->AddComponent<Recorder>();
    ra->tag = "a";  // OnCreate ran with an empty tag already: AddComponent creates at once
    auto* b = app.Create("b");
    b->AddComponent<Recorder>()->tag = "b";
    auto* s = app.Create("spawner")->AddComponent<Spawner>();
    s->victim = b;
    gLog.clear();

    // Frame 1 at 0.02 s: one physics step.
    app.Step(0.02f);
    std::vector<std::string> f1 = {"a.Start",      "b.Start",     "a.FixedUpdate", "b.FixedUpdate",
                                   "a.Update",     "b.Update",    "late.OnCreate", "late.OnEnable",
                                   "a.LateUpdate", "b.LateUpdate"};
    // The late component has an empty tag when OnCreate runs; name it through its object.
    for (auto& e : gLog)
        if (e == ".OnCreate")
            e = "late.OnCreate";
        else if (e == ".OnEnable")
            e = "late.OnEnable";
    EXPECT_EQ(gLog, f1);
    gLog.clear();

    // Frame 2: the late component starts before anything else runs on it; b is destroyed
    // during Update, stays present to the end of the frame, then is gone.
    Ref<GameObject> bref = b;
    app.Step(0.02f);
    // b, destroyed during Update, skips its LateUpdate but stays findable until the sweep.
    std::vector<std::string> f2 = {
        ".Start",       "a.FixedUpdate", "b.FixedUpdate",       ".FixedUpdate",
        "a.Update",     "b.Update",      "victim present: yes", ".Update",
        "a.LateUpdate", ".LateUpdate",   "b.OnDisable",         "b.OnDestroy"};
    EXPECT_EQ(gLog, f2);
    EXPECT_TRUE(bref == nullptr);
    EXPECT_EQ(app.scene().Find("b"), nullptr);
    gLog.clear();

    app.Step(0.02f);
    EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "b.OnDestroy"), 0);
}

TEST(FrameLoop, FixedStepsFollowAccumulatedTime) {
    gLog.clear();
    test::HeadlessApp app;
    app.Create("a")->AddComponent<Recorder>()->tag = "a";
    gLog.clear();
    app.Step(0.05f);  // 2 steps, 0.01 carried
    app.Step(0.01f);  // 1 step
    app.Step(0.01f);  // none
    auto fixed = std::count(gLog.begin(), gLog.end(), "a.FixedUpdate");
    EXPECT_EQ(fixed, 3);
    EXPECT_NEAR(app.world().time.time, 0.07f, 1e-6f);
}

TEST(FrameLoop, DeactivationRunsDisableOnceAndReactivationEnables) {
    gLog.clear();
    test::HeadlessApp app;
    auto* parent = app.Create("p");
    auto* child = app.Create("c", &parent->transform());
    child->AddComponent<Recorder>()->tag = "c";
    app.Step(0.02f);
    gLog.clear();
    parent->SetActive(false);
    parent->SetActive(false);
    app.Step(0.02f);
    EXPECT_EQ(gLog, std::vector<std::string>{"c.OnDisable"});
    gLog.clear();
    parent->SetActive(true);
    EXPECT_EQ(gLog, std::vector<std::string>{"c.OnEnable"});
}

TEST(FrameLoop, BuildDefersOnCreateUntilTreeIsDone) {
    gLog.clear();
    test::HeadlessApp app;
    auto* root = app.scene().CreateForBuild("root");
    root->AddComponent<Recorder>()->tag = "root";
    auto* kid = app.scene().CreateForBuild("kid", &root->transform());
    kid->AddComponent<Recorder>()->tag = "kid";
    EXPECT_TRUE(gLog.empty());
    app.scene().FinishBuild(*root);
    EXPECT_EQ(gLog, (std::vector<std::string>{"root.OnCreate", "root.OnEnable", "kid.OnCreate",
                                              "kid.OnEnable"}));
}

TEST(FrameLoop, OnlyOverridingComponentsAreVisited) {
    EXPECT_EQ(CallbackMaskOf<Silent>(), 0u);
    EXPECT_EQ(CallbackMaskOf<Spawner>(), static_cast<uint32_t>(kCbUpdate));
}

TEST(FrameLoop, RefOutlivesTargetAsNull) {
    test::HeadlessApp app;
    auto* go = app.Create("x");
    Ref<Recorder> r = go->AddComponent<Recorder>();
    app.scene().Destroy(go);
    EXPECT_TRUE(r != nullptr);
    app.Step(0.02f);
    EXPECT_TRUE(r == nullptr);
}

namespace {
// During Update: marks `pending` for the end of the frame, then destroys `now` at once.
struct Wrecker : Component {
    Ref<GameObject> pending, now;
    void Update() override {
        gameObject().scene().Destroy(pending.get());
        gameObject().scene().DestroyImmediate(now.get());
    }
};
struct Counter : Component {
    int updates = 0;
    void Update() override { ++updates; }
};
}  // namespace

TEST(FrameLoop, ImmediateDestroyDuringAPhaseKeepsTheWalkSafe) {
    test::HeadlessApp app;
    auto* w = app.Create("w")->AddComponent<Wrecker>();
    auto* p = app.Create("p");
    p->AddComponent<Counter>();
    auto* n = app.Create("n");
    n->AddComponent<Counter>();
    auto* last = app.Create("last")->AddComponent<Counter>();
    w->pending = p;
    w->now = n;
    app.Step(0.02f);
    EXPECT_EQ(last->updates, 1);
    EXPECT_TRUE(w->now == nullptr);
    EXPECT_TRUE(w->pending == nullptr);
    app.Step(0.02f);
    EXPECT_EQ(last->updates, 2);
}

namespace {
// Asks for the next scene at once while its own scene is still being loaded.
struct ChainsOnCreate : Component {
    static inline bool survived = false;
    void OnCreate() override {
        Ref<ChainsOnCreate> self(this);
        std::string error;
        EXPECT_TRUE(world().LoadSceneNow(1, error)) << error;
        survived = self != nullptr;
    }
};
}  // namespace

TEST(FrameLoop, SceneLoadAskedForDuringALoadFollowsIt) {
    test::HeadlessApp app;
    World& w = app.world();
    std::vector<int> loads;
    w.SetSceneLoader([&](World& world, int index, std::string&) {
        loads.push_back(index);
        GameObject* go = world.scene().CreateGameObject("scene " + std::to_string(index));
        if (index == 0) go->AddComponent<ChainsOnCreate>();
        return true;
    });
    std::string error;
    ASSERT_TRUE(w.LoadSceneNow(0, error)) << error;
    EXPECT_TRUE(ChainsOnCreate::survived);
    EXPECT_EQ(w.activeSceneIndex(), 0);
    app.Step();
    EXPECT_EQ(loads, (std::vector<int>{0, 1}));
    EXPECT_EQ(w.activeSceneIndex(), 1);
    EXPECT_TRUE(w.scene().Find("scene 1"));
    EXPECT_EQ(w.scene().Find("scene 0"), nullptr);
}

// Frame times from outside (a clock, a replay) that are not numbers, negative or endless give a
// frame of no time or of the longest allowed one; the clocks stay finite either way.
TEST(FrameLoop, HostileFrameTimesKeepTheClocksFinite) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float frame, delta;
    };
    test::HeadlessApp app;
    World& w = app.world();
    for (Case k : {Case{std::numeric_limits<float>::quiet_NaN(), 0}, Case{-inf, 0}, Case{-1, 0},
                   Case{inf, w.time.maximumDeltaTime}, Case{3.4e38f, w.time.maximumDeltaTime}}) {
        SCOPED_TRACE(k.frame);
        const float before = w.time.time;
        app.Step(k.frame);
        EXPECT_EQ(w.time.deltaTime, k.delta);
        EXPECT_NEAR(w.time.time - before, k.delta, 1e-4f);
        EXPECT_TRUE(std::isfinite(w.time.unscaledTime) && std::isfinite(w.time.fixedTime));
    }
}
