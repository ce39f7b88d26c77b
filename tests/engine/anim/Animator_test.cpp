// The animator in a stepped headless world: its state machine, poses, events and lifecycle.
#include <gtest/gtest.h>

#include "AnimFixture.h"
#include "engine/core/Log.h"

using namespace zel;
using test::EventLog;

// Drives animators from small JSON controllers and checks what a given number of fixed-length
// frames does to their states, bones and events. A test writes the JSON, builds a rig from it,
// changes parameters or components, steps the world and then reads the results. Animation advances
// inside Step, so a parameter set between steps is first acted on by the next one. Clip events
// reach components through the method names registered in the ZEL_COMPONENT blocks, and the rig's
// log keeps the calls in order with their time and argument. Expected values follow from frame
// length times frame count, so changing either means working them out again.
ZEL_COMPONENT(EventLog) {
    r.Method("Hit", &EventLog::Hit);
    r.Method("Other", &EventLog::Other);
    r.Method("Count", &EventLog::Count);
    r.Method("Say", &EventLog::Say);
}

namespace {

// Reads a bone in Update (before animation) and in LateUpdate (after it).
struct BoneReader : Component {
    // Must be set before the first step, because both callbacks dereference it without a check.
    Transform* bone = nullptr;
    // The starting -1 lies outside the poses used here, so a callback that never ran can't pass
    // for a bone at rest.
    float inUpdate = -1, inLateUpdate = -1;
    void Update() override { inUpdate = bone->localPosition().y; }
    void LateUpdate() override { inLateUpdate = bone->localPosition().y; }
};

// Switches its own object off when it receives "Hit".
struct OffSwitch : Component {
    static void Describe(TypeBuilder<OffSwitch>& r);
    void Hit() { gameObject().SetActive(false); }
};
ZEL_COMPONENT(OffSwitch) {
    r.Method("Hit", &OffSwitch::Hit);
}

// Declared ahead of its definition because the fixture's constructor calls it, while some of the
// types it registers are defined further down.
void RegisterProbes();

class AnimatorTest : public test::AnimFixture {
protected:
    // GoogleTest builds a new fixture for each test, so the same names are registered again every
    // time this runs.
    AnimatorTest() { RegisterProbes(); }
};

TEST_F(AnimatorTest, TriggerMovesOnceAndStaysSetUntilATransitionUsesIt) {
    Write("c.json", R"({
      "parameters": [{"name": "go", "type": "trigger"}, {"name": "n", "type": "int"}],
      "states": [{"name": "A"}, {"name": "B"}, {"name": "C"}],
      "transitions": [
        {"from": "A", "to": "B", "conditions": [{"parameter": "go"}]},
        {"from": "B", "to": "C", "conditions": [{"parameter": "go"}, {"parameter": "n", "op": "==", "value": 1}]}
      ]})");
    Animator* a = MakeRig("c.json");

    // Set and reset with no frame between, so the animator never gets to evaluate the trigger.
    a->SetTrigger("go");
    a->ResetTrigger("go");
    App().Step();
    EXPECT_TRUE(a->IsInState("A")) << "a reset trigger fires nothing";

    a->SetTrigger("go");
    App().Step();
    EXPECT_TRUE(a->IsInState("B"));
    EXPECT_FALSE(a->GetTrigger("go")) << "the transition consumed it";
    App().Step(1.0f / 60, 10);
    EXPECT_TRUE(a->IsInState("B")) << "one trigger, one move";

    // One of the two conditions holds. A transition that fails on its other condition must leave
    // the trigger set, or the later change of n could not complete the move.
    a->SetTrigger("go");  // B's transition also needs n == 1
    App().Step(1.0f / 60, 10);
    EXPECT_TRUE(a->IsInState("B"));
    EXPECT_TRUE(a->GetTrigger("go")) << "no transition used it yet";
    // The trigger is not set again: the one from ten frames ago is still waiting and now completes
    // the pair.
    a->SetInteger("n", 1);
    App().Step();
    EXPECT_TRUE(a->IsInState("C"));
    EXPECT_FALSE(a->GetTrigger("go"));
}

TEST_F(AnimatorTest, IntegerConditionPicksOneOfThreeStates) {
    Write("c.json", R"({
      "parameters": [{"name": "randGoDown", "type": "int"}, {"name": "Floating", "type": "trigger"}],
      "states": [{"name": "Rise"}, {"name": "Fall0"}, {"name": "Fall1"}, {"name": "Fall2"}],
      "transitions": [
        {"from": "Rise", "to": "Fall0", "conditions": [{"parameter": "Floating"}, {"parameter": "randGoDown", "op": "==", "value": 0}]},
        {"from": "Rise", "to": "Fall1", "conditions": [{"parameter": "Floating"}, {"parameter": "randGoDown", "op": "==", "value": 1}]},
        {"from": "Rise", "to": "Fall2", "conditions": [{"parameter": "Floating"}, {"parameter": "randGoDown", "op": "==", "value": 2}]}
      ]})");
    // The three transitions share a trigger and differ in the integer. For k = 2 the first two
    // fail without using up the trigger, and the third takes it. The value 3 matches none, so the
    // rig stays in Rise with its trigger still set.
    for (int k : {0, 1, 2, 3}) {
        Animator* a = MakeRig("c.json");
        a->SetInteger("randGoDown", k);
        EXPECT_EQ(a->GetInteger("randGoDown"), k);
        a->SetTrigger("Floating");
        App().Step();
        std::string expected = k < 3 ? "Fall" + std::to_string(k) : "Rise";
        EXPECT_EQ(a->currentStateName(), expected) << "randGoDown " << k;
        EXPECT_EQ(a->GetTrigger("Floating"), k == 3) << "randGoDown " << k;
    }
}

TEST_F(AnimatorTest, ExitTimeLeavesWhenTheClipReachesIt) {
    struct Case {
        bool loop;
        // Counted in clip lengths, not seconds: 0.5 on the 0.5 s clip means 0.25 s, and 2.0 means
        // the end of the second loop, at 1 s.
        float exitTime;
        // The last frame count still inside A; one more frame must leave it. With exit time 0.5,
        // two frames reach 0.2 s and the third passes 0.25 s. With 2.0, nine frames reach 0.9 s
        // and the tenth gets to 1 s.
        int framesInA;  // at 10 frames per second, clip of 0.5 s
    };
    for (Case c :
         {Case{false, 1.0f, 4}, Case{true, 1.0f, 4}, Case{true, 0.5f, 2}, Case{true, 2.0f, 9}}) {
        // Each case gets its own file name, built from the flag as 0 or 1 and the exit time with
        // six decimals. The check after the loop reuses the first one, c01.000000.json, so that
        // name depends on this format.
        std::string name = "c" + std::to_string(c.loop) + std::to_string(c.exitTime) + ".json";
        Write(name, R"({"states": [{"name": "A", "loop": )" +
                        std::string(c.loop ? "true" : "false") +
                        R"(, "clip": {"length": 0.5}}, {"name": "B", "clip": {"length": 1}}],
              "transitions": [{"from": "A", "to": "B", "exitTime": )" +
                        std::to_string(c.exitTime) + "}]}");
        Animator* a = MakeRig(name);
        App().Step(0.1f, c.framesInA);
        EXPECT_TRUE(a->IsInState("A")) << name;
        App().Step(0.1f);
        EXPECT_TRUE(a->IsInState("B")) << name;
    }

    // The rest of the frame after the exit point plays in the next state.
    Animator* a = MakeRig("c01.000000.json");
    // Two frames make 0.6 s. A is left at 0.5 s, so B must already stand at 0.1 s rather than
    // start from zero on the next frame.
    App().Step(0.3f, 2);
    ASSERT_TRUE(a->IsInState("B"));
    EXPECT_NEAR(a->stateTime(), 0.1f, 1e-4f);

    // With a condition too, a clip that does not loop waits at its end for the condition.
    Write("wait.json", R"({"parameters": [{"name": "ok", "type": "bool"}],
      "states": [{"name": "A", "clip": {"length": 0.5}}, {"name": "B"}],
      "transitions": [{"from": "A", "to": "B", "exitTime": 1, "conditions": [{"parameter": "ok"}]}]})");
    a = MakeRig("wait.json");
    // One second is twice the clip's length, so the exit time is long past when the condition
    // turns true. It must still count as reached.
    App().Step(0.1f, 10);
    EXPECT_TRUE(a->IsInState("A"));
    a->SetBool("ok", true);
    App().Step(0.1f);
    EXPECT_TRUE(a->IsInState("B"));
}

TEST_F(AnimatorTest, BonePoseBetweenKeysMatchesTheCurve) {
    // A key is time and value, optionally followed by its two tangents. The empty path addresses
    // the rig's root object, and a curve may be a bare list of keys or an object holding them
    // under "keys".
    Write("c.json", R"({"states": [{"name": "A", "clip": {
        "bones": [
          {"path": "Hips", "position": {"x": [[0, 0, 2, 2], [1, 2, 2, 2]], "y": [[0, 0], [1, 2]]}},
          {"path": "Hips/Spine", "rotation": {"y": [[0, 0], [1, 90]]}},
          {"path": "", "scale": {"y": {"keys": [[0, 1], [0.5, 3], [1, 1]]}}}
        ]}}]})");
    GameObject* rig = nullptr;
    Animator* a = MakeRig("c.json", &rig);
    // The x and y given here are overwritten by their curves on the next step; only z should
    // survive.
    Bone(rig, "Hips").SetLocalPosition({5, 5, 7});  // z has no curve: it keeps its rest value
    (void)a;
    // At a quarter of the way the smooth curve gives 3/16 - 2/64 = 0.15625. That makes 2 * 0.15625
    // = 0.3125 for the y position and 90 * 0.15625 = 14.0625 degrees for the spine.
    App().Step(0.25f);

    Vec3 hips = Bone(rig, "Hips").localPosition();
    EXPECT_NEAR(hips.x, 0.5f, 1e-5f) << "explicit tangents of a straight line";
    // Keys without tangents get smooth ones, flat at the ends: Hermite 3s^2 - 2s^3.
    AnimationCurve y({{0, 0, 0, 0}, {1, 2, 0, 0}});
    EXPECT_NEAR(hips.y, y.Evaluate(0.25f), 1e-5f);
    EXPECT_NEAR(hips.y, 0.3125f, 1e-5f);
    EXPECT_FLOAT_EQ(hips.z, 7.0f);
    EXPECT_LT(math::Angle(Bone(rig, "Hips/Spine").localRotation(), math::Euler(0, 14.0625f, 0)),
              0.01f);
    // Smooth tangent at the middle key: slope (1 - 1) / 1 = 0, so 0.25 is halfway up.
    EXPECT_NEAR(rig->transform().localScale().y, 2.0f, 1e-5f);
    EXPECT_FLOAT_EQ(rig->transform().localScale().x, 1.0f);
}

TEST_F(AnimatorTest, CrossfadeBlendsThePosesLinearly) {
    // Each curve has a single key, so both poses are constant and any value in between can come
    // only from the blend.
    Write("c.json", R"({"parameters": [{"name": "go", "type": "trigger"}],
      "states": [
        {"name": "A", "loop": true, "clip": {"length": 1, "bones": [{"path": "Hips", "position": {"y": [[0, 0]]}, "rotation": {"y": [[0, 0]]}}]}},
        {"name": "B", "loop": true, "clip": {"length": 1, "bones": [{"path": "Hips", "position": {"y": [[0, 1]]}, "rotation": {"y": [[0, 90]]}}]}}
      ],
      "transitions": [{"from": "A", "to": "B", "duration": 0.2, "conditions": [{"parameter": "go"}]}]})");
    GameObject* rig = nullptr;
    Animator* a = MakeRig("c.json", &rig);
    App().Step(0.1f);
    a->SetTrigger("go");
    // The frame that takes the trigger also advances the fade by its own length: 0.1 of 0.2 s
    // gives weight 0.5, hence y = 0.5 and 45 degrees.
    App().Step(0.1f);
    EXPECT_TRUE(a->IsInTransition());
    // The target counts as the current state from the start of the fade, not from its end.
    EXPECT_TRUE(a->IsInState("B"));
    EXPECT_NEAR(Bone(rig, "Hips").localPosition().y, 0.5f, 1e-5f);
    EXPECT_LT(math::Angle(Bone(rig, "Hips").localRotation(), math::Euler(0, 45, 0)), 0.01f);
    App().Step(0.1f);
    EXPECT_FALSE(a->IsInTransition());
    EXPECT_NEAR(Bone(rig, "Hips").localPosition().y, 1.0f, 1e-5f);
}

TEST_F(AnimatorTest, EventFiresOnceEachTimePlaybackCrossesIt) {
    Write("once.json", R"({"states": [{"name": "A", "clip": {"length": 1,
        "events": [{"time": 0.4, "method": "Hit"}]}}]})");
    // The event at time 0 lies on the starting point, so it must fire in the first frame as well
    // as at each loop.
    Write("loop.json", R"({"states": [{"name": "A", "loop": true, "clip": {"length": 0.3,
        "events": [{"time": 0.2, "method": "Hit"}, {"time": 0, "method": "Other"}]}}]})");
    struct Case {
        const char* file;
        float frameTime;
        int frames;
        std::vector<std::string> expected;
    };
    // The loop: events at 0, 0.2, 0.3, 0.5, 0.6, 0.8, 0.9 s; frames of 0.25 s step over two
    // at a time, and over the loop point.
    const std::vector<std::string> loop = {"Other", "Hit", "Other", "Hit", "Other", "Hit", "Other"};
    for (const Case& c :
         {Case{"once.json", 1.0f / 60, 60, {"Hit"}}, Case{"once.json", 0.1f, 10, {"Hit"}},
          Case{"loop.json", 1.0f / 60, 60, loop}, Case{"loop.json", 0.25f, 4, loop}}) {
        test::HeadlessApp& app = App();
        MakeRig(c.file);
        // The world's clock runs on from case to case, so call times are measured from here.
        float start = app.world().time.time;
        app.Step(c.frameTime, c.frames);
        EXPECT_EQ(log->Methods(), c.expected) << c.file << " at " << c.frameTime;
        // Only the cases with a single event check its time. The call carries the time of the
        // frame that crossed the event, which can be up to one frame late: with 0.1 s frames,
        // between 0.4 and 0.5 s.
        if (c.expected.size() == 1) {
            float at = log->calls[0].time - start;
            EXPECT_GE(at, 0.4f - 1e-4f);
            EXPECT_LE(at, 0.4f + c.frameTime + 1e-4f);
        }
    }
}

// Lengths so short that a frame spans more loops than any integer counts: each frame fires the
// loop's event a bounded number of times, and never skips it.
TEST_F(AnimatorTest, ALoopTooShortToCountStillFiresABoundedNumberOfEvents) {
    // With frames of 0.5 s, a length of 0.001 gives 500 loops per frame and 1e-12 gives 5e11,
    // beyond a 32-bit integer. For 1e-45 the quotient is beyond the range of a float too.
    for (const char* length : {"1e-45", "1e-38", "1e-12", "0.001"}) {
        SCOPED_TRACE(length);
        const std::string file = std::string("tiny") + length + ".json";
        Write(file, std::string(R"({"states": [{"name": "A", "loop": true, "clip": {"length": )") +
                        length + R"(, "events": [{"time": 0, "method": "Hit"}]}}]})");
        MakeRig(file);
        for (int frame = 1; frame <= 3; ++frame) {
            App().Step(0.5f);
            // The log adds up over the frames, so both bounds grow with the frame number: after
            // three frames, from 3 to 195 calls.
            EXPECT_GE(log->CountOf("Hit"), frame);
            EXPECT_LE(log->CountOf("Hit"), frame * 65);
        }
    }
}

TEST_F(AnimatorTest, EventCarriesItsArgument) {
    Write("c.json", R"({"states": [{"name": "A", "clip": {"length": 1, "events": [
        {"time": 0.1, "method": "Count", "int": 3}, {"time": 0.2, "method": "Say", "string": "hi"},
        {"time": 0.3, "method": "Nobody"}]}}]})");
    // Has to exist before the step, since the warning about the missing receiver is logged while
    // the events are delivered.
    LogCapture logs;
    MakeRig("c.json");
    // A single frame crosses all three events, so this also checks that they arrive in order of
    // time.
    App().Step(0.5f);
    ASSERT_EQ(log->Methods(), (std::vector<std::string>{"Count", "Say"}));
    EXPECT_EQ(std::get<int>(log->calls[0].arg), 3);
    EXPECT_EQ(std::get<std::string>(log->calls[1].arg), "hi");
    EXPECT_TRUE(logs.Contains("\"Nobody\" has no receiver", LogLevel::Warning));
}

TEST_F(AnimatorTest, ClipLeftBeforeAnEventDoesNotFireIt) {
    Write("c.json", R"({"parameters": [{"name": "go", "type": "trigger"}],
      "states": [{"name": "A", "clip": {"length": 1, "events": [
          {"time": 0.5, "method": "Hit"}, {"time": 0.6, "method": "Other"}]}}, {"name": "B"}],
      "transitions": [{"from": "A", "to": "B", "conditions": [{"parameter": "go"}]}]})");
    Write("exit.json", R"({"states": [{"name": "A", "clip": {"length": 1, "events": [
          {"time": 0.5, "method": "Hit"}, {"time": 0.6, "method": "Other"}]}}, {"name": "B"}],
      "transitions": [{"from": "A", "to": "B", "exitTime": 0.5}]})");

    Animator* a = MakeRig("c.json");
    // Stops at 0.3 s, before either event. The ten frames after the trigger would carry A past
    // both if its clip were still running.
    App().Step(0.1f, 3);
    a->SetTrigger("go");
    App().Step(0.1f, 10);
    EXPECT_TRUE(log->calls.empty());

    MakeRig("exit.json");
    // The second frame lands on 0.5 s, which is both the exit point and the time of Hit. Other, at
    // 0.6 s, lies beyond the exit and must stay silent.
    App().Step(0.25f, 4);
    EXPECT_EQ(log->Methods(), std::vector<std::string>{"Hit"})
        << "an event on the exit point fires";

    // Played from the middle, the clip skips the events before that point.
    a = MakeRig("c.json");
    // Starting at 0.55, one frame of 0.1 s ends at 0.65, so it crosses Other at 0.6 but not Hit at
    // 0.5.
    a->Play("A", 0.55f);
    App().Step(0.1f);
    EXPECT_TRUE(a->IsInState("A"));
    EXPECT_EQ(log->Methods(), std::vector<std::string>{"Other"});
}

TEST_F(AnimatorTest, LateUpdateOfTheSameFrameSeesThePosedBones) {
    // Linear tangents make the height equal to the time, so a reading shows directly which frame's
    // pose was seen.
    Write("c.json", R"({"states": [{"name": "A", "clip": {"tangents": "linear",
        "bones": [{"path": "Hips", "position": {"y": [[0, 0], [1, 1]]}}]}}]})");
    GameObject* rig = nullptr;
    MakeRig("c.json", &rig);
    auto* reader = App().Create("reader")->AddComponent<BoneReader>();
    reader->bone = &Bone(rig, "Hips");
    App().Step(0.25f);
    EXPECT_FLOAT_EQ(reader->inUpdate, 0.0f);
    EXPECT_NEAR(reader->inLateUpdate, 0.25f, 1e-5f);
    App().Step(0.25f);
    EXPECT_NEAR(reader->inUpdate, 0.25f, 1e-5f) << "Update still sees the last frame's pose";
    EXPECT_NEAR(reader->inLateUpdate, 0.5f, 1e-5f);
}

TEST_F(AnimatorTest, SwitchedOffItHoldsAndSwitchedOnItResumes) {
    Write("c.json", R"({"parameters": [{"name": "go", "type": "trigger"}],
      "states": [{"name": "A", "clip": {"length": 1, "tangents": "linear",
          "bones": [{"path": "Hips", "position": {"y": [[0, 0], [1, 1]]}}],
          "events": [{"time": 0.45, "method": "Hit"}]}}, {"name": "B"}],
      "transitions": [{"from": "A", "to": "B", "conditions": [{"parameter": "go"}]}]})");
    GameObject* rig = nullptr;
    Animator* a = MakeRig("c.json", &rig);
    App().Step(0.1f, 3);
    rig->SetActive(false);
    App().Step(0.1f, 10);
    EXPECT_NEAR(a->stateTime(), 0.3f, 1e-5f);
    EXPECT_NEAR(Bone(rig, "Hips").localPosition().y, 0.3f, 1e-5f);
    EXPECT_TRUE(log->calls.empty());
    // Had the trigger been kept, the rig would move to B on the first frame after it is switched
    // on, and the check for A below would fail.
    a->SetTrigger("go");  // dropped: nothing is playing
    EXPECT_FALSE(a->GetTrigger("go"));

    rig->SetActive(true);
    // Play resumes at 0.3 s and reaches 0.5 s, crossing the event at 0.45. Starting over would
    // only reach 0.2 s and fire nothing.
    App().Step(0.1f, 2);
    EXPECT_TRUE(a->IsInState("A"));
    EXPECT_EQ(log->CountOf("Hit"), 1);
    // Switched off and on with no frame between. If this restarted the clip, the next ten frames
    // would cross 0.45 s again and fire Hit a second time.
    rig->SetActive(false);
    rig->SetActive(true);
    App().Step(0.1f, 10);
    EXPECT_EQ(log->CountOf("Hit"), 1) << "an event already passed does not fire again";
    EXPECT_NEAR(Bone(rig, "Hips").localPosition().y, 1.0f, 1e-5f);

    // Under a parent that is off from the start, it never advances.
    GameObject* parent = App().Create("parent");
    // Switched off before the child exists, so the animator is added and given its controller
    // without ever having been active.
    parent->SetActive(false);
    GameObject* inner = App().Create("inner", &parent->transform());
    auto* b = inner->AddComponent<Animator>();
    b->SetController(Controller("c.json"));
    App().Step(0.1f, 10);
    EXPECT_EQ(b->stateTime(), 0.0f);
}

TEST_F(AnimatorTest, AnEventThatSwitchesItsObjectOffHoldsTheRestForLater) {
    Write("c.json", R"({"states": [{"name": "A", "clip": {"length": 1, "events": [
          {"time": 0.2, "method": "Hit"}, {"time": 0.3, "method": "Other"}]}}]})");
    GameObject* rig = nullptr;
    MakeRig("c.json", &rig);
    rig->AddComponent<OffSwitch>();
    // One frame spans both events, and the first one's receiver switches the rig off while the
    // second is still due.
    App().Step(0.5f);
    EXPECT_EQ(log->Methods(), std::vector<std::string>{"Hit"});
    EXPECT_FALSE(rig->activeSelf());
    rig->SetActive(true);
    // The held event is delivered once the rig is back on, and Hit is not repeated.
    App().Step(0.2f);
    EXPECT_EQ(log->Methods(), (std::vector<std::string>{"Hit", "Other"}));
}

}  // namespace

namespace {
// Gives its animator another controller when it receives "Swap".
struct Swapper : Component {
    static void Describe(TypeBuilder<Swapper>& r);
    // Must be filled in before the event arrives; it also keeps the new controller alive until the
    // swap.
    std::shared_ptr<AnimatorController> next;
    // Runs inside the delivery of an event, so the controller is replaced while the animator is
    // still working through the old one's clip.
    void Swap() { GetComponent<Animator>()->SetController(next); }
};
ZEL_COMPONENT(Swapper) {
    r.Method("Swap", &Swapper::Swap);
}
// Has a registered method but none called "Swap", so delivery has to look it over and pass on
// after the controller has changed.
struct Bystander : Component {
    static void Describe(TypeBuilder<Bystander>& r);
    void Nothing() {}
};
ZEL_COMPONENT(Bystander) {
    r.Method("Nothing", &Bystander::Nothing);
}
void RegisterProbes() {
    TypeRegistry& r = TypeRegistry::Get();
    r.Add<OffSwitch>("OffSwitch");
    r.Add<Swapper>("Swapper");
    r.Add<Bystander>("Bystander");
}

}  // namespace

TEST_F(AnimatorTest, AnEventThatSwapsTheControllerStartsTheNewOneFromItsBeginning) {
    Write("first.json", R"({"states": [{"name": "A", "clip": {"length": 1,
        "events": [{"time": 0.4, "method": "Swap"}]}}]})");
    Write("second.json", R"({"states": [{"name": "B", "clip": {"length": 1,
        "events": [{"time": 0.1, "method": "Hit"}]}}]})");
    GameObject* rig = nullptr;
    Animator* a = MakeRig("first.json", &rig);
    // The animator holds the only reference to the controller it plays, which the swap drops.
    App().world().assets().Forget<AnimatorController>("first.json");
    auto* swapper = rig->AddComponent<Swapper>();
    swapper->next = Controller("second.json");
    rig->AddComponent<Bystander>();  // the event goes on to it after the swap
    // Twenty frames make 1 s. The swap comes at about 0.4 s, leaving the new clip some 0.6 s to
    // cross its event at 0.1 once. If it took over the old clip's time, it would start beyond that
    // event and Hit would be missing.
    App().Step(0.05f, 20);
    EXPECT_TRUE(a->IsInState("B"));
    // Swap itself does not appear, because the log registers no method of that name.
    EXPECT_EQ(log->Methods(), std::vector<std::string>{"Hit"});
}
