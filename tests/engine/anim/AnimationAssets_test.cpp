// Controller and clip files: errors that name the file and the JSON path, scene data naming a
// controller by content path, and the game's own player and trampoline animations.
#include <gtest/gtest.h>

#include <map>

#include "AnimFixture.h"
#include "engine/core/Log.h"
#include "engine/scene/Template.h"

using namespace zel;

namespace {

// Receivers of the game's animation events, standing in for the gameplay components.
struct TakeOffProbe : Component {
    static void Describe(TypeBuilder<TakeOffProbe>& r);
    std::vector<float> jumps;  // game time of each take-off event
    void TriggerPlayerJump() { jumps.push_back(world().time.time); }
};
// A clip event names its receiver by string, so the text registered here has to match the method
// name written in the player's clips.
ZEL_COMPONENT(TakeOffProbe) {
    r.Method("TriggerPlayerJump", &TakeOffProbe::TriggerPlayerJump);
}

// Both events go into one list, so a single comparison checks their order and their number
// together.
struct ThrowProbe : Component {
    static void Describe(TypeBuilder<ThrowProbe>& r);
    std::vector<std::string> calls;
    void PlayJumpParticle() { calls.push_back("PlayJumpParticle"); }
    void ThrowEnded() { calls.push_back("ThrowEnded"); }
};
ZEL_COMPONENT(ThrowProbe) {
    r.Method("PlayJumpParticle", &ThrowProbe::PlayJumpParticle);
    r.Method("ThrowEnded", &ThrowProbe::ThrowEnded);
}

// Both GameAnimations tests call this first, so either can run alone. When both run in one
// process, the same names are added a second time.
void RegisterProbes() {
    TypeRegistry::Get().Add<TakeOffProbe>("TakeOffProbe");
    TypeRegistry::Get().Add<ThrowProbe>("ThrowProbe");
}

class AnimationAssetsTest : public test::AnimFixture {};

// Each case writes its files into an empty content folder, loads one controller and expects no
// result plus an error text containing every listed part.
TEST_F(AnimationAssetsTest, BadFilesNameTheFileAndTheJsonPath) {
    // A valid state with a one-second inline clip, spliced into the cases whose mistake lies in a
    // transition, so that the state list gives no error of its own.
    const std::string good = R"({"name": "A", "clip": {"length": 1}})";
    struct Case {
        // Keys are paths relative to the content root, values the file text; an empty map is the
        // missing-file case.
        std::map<std::string, std::string> files;
        std::string load;
        // Matched as substrings, so a message may say more around them.
        std::vector<std::string> expected;  // parts of the message
    };
    // Indices in the expected paths count from 0: in the bad clip the key times run 0, 0.5, 0.4,
    // so the third key breaks the order and the message says keys[2]. A mistake in a separate clip
    // file is reported with the controller's path first, then the clip's own file and path. For
    // the range cases, 1e400 exceeds the largest double (about 1.8e308), while 1e39 fits a double
    // but exceeds the largest float (about 3.4e38).
    const std::vector<Case> cases = {
        {{},
         "animations/none.controller.json",
         {"animations/none.controller.json: file not found"}},
        {{{"c.json", R"({"states": [)"}}, "c.json", {"c.json: line 1"}},
        {{{"c.json", R"({"states": [{"name": "A", "colour": 1}]})"}},
         "c.json",
         {"c.json: states[0].colour: unknown member"}},
        {{{"c.json", R"({"states": [)" + good + R"(], "transitions": [{"from": "A", "to": "B",
            "conditions": [{"parameter": "x"}]}]})"}},
         "c.json",
         {"c.json: transitions[0].to: no state named \"B\""}},
        {{{"c.json", R"({"parameters": [{"name": "n", "type": "int"}], "states": [)" + good +
                         R"(], "transitions": [{"from": "A", "to": "A",
            "conditions": [{"parameter": "n", "op": "==", "value": 1.5}]}]})"}},
         "c.json",
         {"c.json: transitions[0].conditions[0].value: expected an integer"}},
        {{{"c.json", R"({"parameters": [{"name": "Jump", "type": "trigger"}], "states": [)" + good +
                         R"(], "transitions": [{"anyState": true, "to": "A",
            "conditions": [{"parameter": "Jumpp"}]}]})"}},
         "c.json",
         {"c.json: transitions[0].conditions[0].parameter: no parameter named \"Jumpp\""}},
        {{{"c.json", R"({"states": [{"name": "A"}, {"name": "B"}],
            "transitions": [{"from": "A", "to": "B", "exitTime": 1}]})"}},
         "c.json",
         {"c.json: transitions[0].exitTime:", "no clip"}},
        {{{"c.json", R"({"states": [{"name": "A", "clip": "animations/bad.clip.json"}]})"},
          {"animations/bad.clip.json",
           R"({"bones": [{"path": "Hips", "position": {"y": [[0, 1], [0.5, 2], [0.4, 3]]}}]})"}},
         "c.json",
         {"c.json: states[0].clip: ", "animations/bad.clip.json: bones[0].position.y.keys[2]:",
          "increase"}},
        {{{"c.json",
           R"({"states": [{"name": "A", "clip": {"length": 1, "events": [{"time": 0.5}]}}]})"}},
         "c.json",
         {"c.json: states[0].clip.events[0].method: missing"}},
        {{{"c.json", R"({"states": [{"name": "A", "clip": {"length": 1, "events": [
            {"time": 2, "method": "Hit"}]}}]})"}},
         "c.json",
         {"c.json: states[0].clip.events[0].time: lies beyond"}},
        {{{"c.json", R"({"states": [{"name": "A", "clip": {"bones": [{"path": "Hips",
            "quaternion": {"x": [[0, 0]], "y": [[0, 0]], "z": [[1, 0]]}}]}}]})"}},
         "c.json",
         {"c.json: states[0].clip.bones[0].quaternion: needs curves for all of x, y, z and w"}},
        // Numbers beyond a double, and beyond a float, in the file they are in.
        {{{"c.json", R"({"states": [{"name": "A", "clip": "animations/big.clip.json"}]})"},
          {"animations/big.clip.json", R"({"length": 1,
            "events": [{"time": 1e400, "method": "Hit"}]})"}},
         "c.json",
         {"c.json: states[0].clip: ",
          "animations/big.clip.json: /events/0/time: number 1e400 is out of range (line 2"}},
        {{{"c.json", R"({"states": [{"name": "A", "clip": {"length": 1e39}}]})"}},
         "c.json",
         {"c.json: states[0].clip.length: number 1e+39 is out of range"}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        // Nearly every case reuses the name c.json, so each gets its own folder and no file
        // carries over. Declared before the app, the folder also outlives it.
        test::TempDir dir;
        for (auto& [path, text] : cases[i].files) {
            auto p = dir.path() / path;
            std::filesystem::create_directories(p.parent_path());
            // The temporary stream closes at the end of this statement, so the text is on disk
            // before the load reads it.
            std::ofstream(p) << text;
        }
        WorldOptions o;
        o.contentRoot = dir.path();
        test::HeadlessApp app(o);
        std::string err;
        auto c = app.world().assets().Load<AnimatorController>(cases[i].load, err);
        // EXPECT rather than ASSERT lets the remaining cases run after a failure; the printed
        // index tells which entry of the table failed.
        EXPECT_FALSE(c) << "case " << i;
        for (const std::string& part : cases[i].expected)
            EXPECT_NE(err.find(part), std::string::npos) << "case " << i << ": " << err;
    }
}

TEST_F(AnimationAssetsTest, SceneDataNamesTheControllerByContentPath) {
    // Linear tangents make the height equal the clip time, from 0 to 1 over one second, so the
    // expected value below can be worked out by hand.
    Write("animations/a.controller.json", R"({"states": [{"name": "Only", "loop": true,
        "clip": {"tangents": "linear", "bones": [{"path": "Hips", "position": {"y": [[0, 0], [1, 1]]}}]}}]})");
    Write("animations/b.controller.json", R"({"states": [{"name": "Only", "spede": 1}]})");
    std::string err;
    auto tpl = Template::FromText(App().world(), R"({"name": "rig", "children": [{"name": "Hips"}],
        "components": [{"type": "Animator", "controller": "animations/a.controller.json", "speed": 2}]})",
                                  "templates/rig.json", err);
    ASSERT_TRUE(tpl) << err;
    // Two instances of one template, so that the controllers they hold can be compared.
    GameObject* a = Instantiate(App().world(), *tpl);
    GameObject* b = Instantiate(App().world(), *tpl);
    App().Step(0.125f);
    auto* animator = a->GetComponent<Animator>();
    EXPECT_TRUE(animator->IsInState("Only"));
    EXPECT_EQ(animator->controller(), b->GetComponent<Animator>()->controller()) << "loaded once";
    // One step of 0.125 s at speed 2 puts the clip at 0.25 s, where the linear curve gives a
    // height of 0.25.
    EXPECT_NEAR(a->transform().Find("Hips")->localPosition().y, 0.25f, 1e-5f) << "at speed 2";

    // The misspelled member in the controller file makes the whole template fail, and the error
    // has to lead from the template through its controller member to the faulty state.
    EXPECT_FALSE(Template::FromText(App().world(), R"({"name": "rig", "components": [
        {"type": "Animator", "controller": "animations/b.controller.json"}]})",
                                    "templates/bad.json", err));
    for (const char* part :
         {"templates/bad.json", "controller", "b.controller.json: states[0].spede"})
        EXPECT_NE(err.find(part), std::string::npos) << err;
}

// The player's animated body as the rig README describes it.
GameObject* MakePlayerRig(test::HeadlessApp& app) {
    GameObject* root = app.Create("charAnimation");
    // Returns the new object so calls can nest: the innermost call runs first and makes the upper
    // bone, which then becomes the parent of the next.
    auto add = [&](const char* name, GameObject* parent) {
        return app.Create(name, &parent->transform());
    };
    GameObject* hips = add("Hips", root);
    // The landing check in the player test relies on this starting height of 1: it expects the
    // hips below 0.8.
    hips->transform().SetLocalPosition({0, 1, 0});
    GameObject* chest = add("Chest", add("Spine", hips));
    add("Head", add("Neck", chest));
    for (const char* side : {"L", "R"}) {
        std::string s = side;
        // The joined strings are temporaries that live until the end of the full statement, so
        // their c_str() pointers stay valid during both calls.
        GameObject* arm = add(("LowerArm." + s).c_str(), add(("UpperArm." + s).c_str(), chest));
        add(("Hand." + s).c_str(), arm);
        GameObject* leg = add(("LowerLeg." + s).c_str(), add(("UpperLeg." + s).c_str(), hips));
        add(("Foot." + s).c_str(), leg);
    }
    return root;
}

TEST(GameAnimations, PlayerLandsAndTakesOffAtTheLandingsTakeOffFrame) {
    RegisterProbes();
    test::HeadlessApp app;  // the game's own content folder
    // Set up before the rig and the controller exist, so the warning count at the end covers their
    // loading as well as the playback.
    LogCapture logs;
    GameObject* body = MakePlayerRig(app);
    auto* probe = body->AddComponent<TakeOffProbe>();
    auto* a = body->AddComponent<Animator>();
    std::string err;
    a->SetController(
        app.world().assets().Load<AnimatorController>("animations/player.controller.json", err));
    ASSERT_TRUE(a->controller()) << err;

    for (const char* p : {"randGoUp", "randGoDown"})
        EXPECT_GE(a->controller()->FindParameter(p), 0) << p;
    for (const char* t : {"Jump", "Floating", "victory"})
        EXPECT_EQ(a->controller()->parameters()[a->controller()->FindParameter(t)].type,
                  AnimatorController::ParamType::Trigger)
            << t;

    // Top of the arc: one of three falls.
    app.Step(1.0f / 60, 10);
    // The integer picks the variant and the trigger starts the change; both are set before the
    // next step, and 2 has to lead to Fall2.
    a->SetInteger("randGoDown", 2);
    a->SetTrigger("Floating");
    app.Step(1.0f / 60, 30);
    EXPECT_TRUE(a->IsInState("Fall2"));

    // Landing: the take-off event comes once, a quarter second in; then the rise.
    a->SetInteger("randGoUp", 0);
    a->SetTrigger("Jump");
    // Taken before the first landing frame, as the zero point for the event's delay.
    float landed = app.world().time.time;
    // Nine frames are 0.15 s, still short of the take-off event at 0.25 s, so the landing state
    // must be active.
    app.Step(1.0f / 60, 9);
    EXPECT_TRUE(a->IsInState("Land0"));
    EXPECT_LT(body->transform().Find("Hips")->localPosition().y, 0.8f) << "sinking into the spring";
    // Together with the nine frames above this makes one full second, long enough for a repeated
    // event to show up in the count.
    app.Step(1.0f / 60, 51);
    // ASSERT, because the next line reads the first element.
    ASSERT_EQ(probe->jumps.size(), 1u);
    // Events are seen only at frame times, so one frame of 1/60 s is allowed either way, plus a
    // little for rounding: about 0.233 to 0.267 s passes.
    EXPECT_NEAR(probe->jumps[0] - landed, 0.25f, 1.0f / 60 + 1e-4f);
    EXPECT_TRUE(a->IsInState("Rise"));

    a->SetTrigger("victory");
    app.Step(1.0f / 60, 30);
    EXPECT_TRUE(a->IsInState("Victory"));
    // The count is still one after the victory change, so neither the rise nor the cheer sent
    // another take-off.
    EXPECT_EQ(probe->jumps.size(), 1u);
    EXPECT_EQ(logs.Count(LogLevel::Warning), 0) << "every bone of the clips is on the rig";
}

TEST(GameAnimations, TrampolineThrowsOnJumpWithItsTwoEvents) {
    RegisterProbes();
    test::HeadlessApp app;
    LogCapture logs;
    // The rig gets a parent of its own, and the clip moves the rig object that carries the
    // Animator, not just the bones below it.
    GameObject* parent = app.Create("trampolineBody");
    GameObject* rig = app.Create("rig", &parent->transform());
    app.Create("Ring", &rig->transform());
    app.Create("Springs", &rig->transform());
    auto* probe = rig->AddComponent<ThrowProbe>();
    auto* a = rig->AddComponent<Animator>();
    std::string err;
    a->SetController(app.world().assets().Load<AnimatorController>(
        "animations/trampoline.controller.json", err));
    ASSERT_TRUE(a->controller()) << err;

    app.Step(1.0f / 60, 5);
    EXPECT_TRUE(a->IsInState("Idle"));
    // Lower case here, while the player's controller calls its trigger "Jump".
    a->SetTrigger("jump");
    // 0.15 s into the throw: late enough for the rig to have sunk, early enough for the state to
    // be still running.
    app.Step(1.0f / 60, 9);
    EXPECT_TRUE(a->IsInState("Throw"));
    EXPECT_LT(rig->transform().position().y, -0.05f) << "the rig sinks under the landing";
    // By now 69 frames, or 1.15 s, have passed since the trigger, and the controller must have
    // returned to Idle by itself.
    app.Step(1.0f / 60, 60);
    // Comparing the whole list also proves that the idle frames before the trigger sent no event
    // and that neither event came twice.
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"PlayJumpParticle", "ThrowEnded"}));
    EXPECT_TRUE(a->IsInState("Idle"));
    EXPECT_NEAR(rig->transform().position().y, 0.0f, 1e-5f);
    EXPECT_EQ(logs.Count(LogLevel::Warning), 0);
}

}  // namespace
