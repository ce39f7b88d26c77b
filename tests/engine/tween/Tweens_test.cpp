// Tweens stepped by a headless world: additive relative tweens, stopping, eases, the physics-step
// slot, destroyed targets and completion.
#include "engine/tween/Tweens.h"

#include <gtest/gtest.h>

#include "support/Expect.h"
#include "support/HeadlessApp.h"

using namespace zel;
using test::ExpectVec;

namespace {

struct Blend : Component {
    float amount = 1.0f;
};

// The ease reader needs no loader services.
struct NoLoader : LoadContext {
    World& world() override { return World::Current(); }
    const std::string& file() const override { return name; }
    void ResolveLater(const Json&, std::function<bool(GameObject&, std::string&)>) override {}
    std::string name = "test.json";
};

class TweensTest : public ::testing::Test {
protected:
    test::HeadlessApp app;
    Tweens& tweens = app.world().Module<Tweens>();
};

}  // namespace

TEST(Ease, NamedEasesStartAtZeroEndAtOneAndRoundTrip) {
    EXPECT_FLOAT_EQ(EaseValue(Ease::OutQuad, 0.5f), 0.75f);
    EXPECT_FLOAT_EQ(EaseValue(Ease::Linear, 0.3f), 0.3f);
    EXPECT_FLOAT_EQ(EaseValue(Ease::InQuad, 0.5f), 0.25f);
    EXPECT_FLOAT_EQ(EaseValue(Ease::InOutCubic, 0.5f), 0.5f);
    for (Ease e :
         {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::InCubic, Ease::OutCubic,
          Ease::InOutCubic, Ease::InSine, Ease::OutSine, Ease::InOutSine}) {
        SCOPED_TRACE(EaseName(e));
        EXPECT_FLOAT_EQ(EaseValue(e, 0.0f), 0.0f);
        EXPECT_FLOAT_EQ(EaseValue(e, 1.0f), 1.0f);
        EXPECT_FLOAT_EQ(EaseValue(e, 2.0f), 1.0f);  // clamped past the end
        EXPECT_EQ(EaseByName(EaseName(e)), e);
    }
    EXPECT_FALSE(EaseByName("OutBounce"));
    Ease e = Ease::Linear;
    std::string err;
    NoLoader ctx;
    EXPECT_TRUE(FieldCodec<Ease>::Read(Json("OutQuad"), e, ctx, err));
    EXPECT_EQ(e, Ease::OutQuad);
    EXPECT_FALSE(FieldCodec<Ease>::Read(Json("outquad"), e, ctx, err));
    EXPECT_NE(err.find("\"OutQuad\""), std::string::npos) << err;
}

TEST_F(TweensTest, OutQuadFloatTweenIsThreeQuartersAtHalfTime) {
    auto* b = app.Create("b")->AddComponent<Blend>();
    b->amount = 0;
    tweens
        .FloatTo(
            *b, [b] { return b->amount; }, [b](float v) { b->amount = v; }, 1.0f, 1.0f)
        .SetEase(Ease::OutQuad);
    app.Step(0.1f, 5);
    EXPECT_NEAR(b->amount, 0.75f, 1e-5f);
    app.Step(0.1f, 5);
    EXPECT_FLOAT_EQ(b->amount, 1.0f);
}

TEST_F(TweensTest, TwoRelativeScaleTweensOnOneTransformAddUp) {
    Transform& t = app.Create("label")->transform();
    tweens.ScaleBy(t, Vec3(0.5f), 0.4f);
    tweens.ScaleBy(t, Vec3(0.25f), 0.2f).SetEase(Ease::OutQuad);
    app.Step(0.1f);
    // 1 + 0.5 * 0.25 + 0.25 * OutQuad(0.5)
    ExpectVec(t.localScale(), Vec3(1.0f + 0.125f + 0.1875f));
    app.Step(0.1f, 4);
    ExpectVec(t.localScale(), Vec3(1.75f));
    EXPECT_EQ(tweens.runningCount(), 0);

    // A pop along a curve that rises and returns to 0 leaves the scale where it was, while an
    // overlapping shrink still takes its full effect.
    AnimationCurve yoyo({{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 0, 0, 0}});
    t.SetLocalScale(Vec3(1.0f));
    tweens.ScaleBy(t, Vec3(0.5f), 0.4f).SetEase(yoyo);
    app.Step(0.1f, 2);
    ExpectVec(t.localScale(), Vec3(1.5f));
    tweens.ScaleBy(t, Vec3(-1.0f), 0.4f).SetEase(Ease::OutQuad);
    app.Step(0.1f, 6);
    ExpectVec(t.localScale(), Vec3(0.0f));
}

TEST_F(TweensTest, Vec3ByThroughAccessorsIsAdditiveToo) {
    auto* owner = app.Create("o")->AddComponent<Blend>();
    Vec3 v(2.0f);
    auto get = [&v] { return v; };
    auto set = [&v](const Vec3& x) { v = x; };
    tweens.Vec3By(*owner, get, set, Vec3(1, 0, 0), 0.2f);
    tweens.Vec3By(*owner, get, set, Vec3(0, -2, 0), 0.4f);
    app.Step(0.1f, 4);
    ExpectVec(v, Vec3(3, 0, 2));
}

TEST_F(TweensTest, StoppedHalfWayKeepsItsValueAndNeverCompletes) {
    auto* b = app.Create("b")->AddComponent<Blend>();
    b->amount = 0;
    int completions = 0;
    TweenHandle h =
        tweens
            .FloatTo(
                *b, [b] { return b->amount; }, [b](float v) { b->amount = v; }, 10.0f, 1.0f)
            .OnComplete([&completions] { ++completions; });
    Transform& t = app.Create("mover")->transform();
    TweenHandle m = tweens.MoveBy(t, Vec3(0, 4, 0), 1.0f);
    app.Step(0.1f, 5);
    EXPECT_TRUE(h.IsRunning());
    h.Stop();
    m.Stop();
    EXPECT_FALSE(h.IsRunning());
    EXPECT_FALSE(m.IsRunning());
    EXPECT_NEAR(b->amount, 5.0f, 1e-4f);
    ExpectVec(t.position(), Vec3(0, 2, 0));
    app.Step(0.1f, 10);
    EXPECT_NEAR(b->amount, 5.0f, 1e-4f);
    ExpectVec(t.position(), Vec3(0, 2, 0));
    EXPECT_EQ(completions, 0);
    h.Stop();  // a second stop, and one on an empty handle, do nothing
    TweenHandle().Stop();
    EXPECT_EQ(tweens.runningCount(), 0);
}

TEST_F(TweensTest, PhysicsStepTweenAdvancesOnlyAtPhysicsSteps) {
    // 0.01 s frames with the 0.02 s fixed step: a physics step every second frame.
    Transform& fixed = app.Create("fixed")->transform();
    Transform& frame = app.Create("frame")->transform();
    tweens.MoveBy(fixed, Vec3(1, 0, 0), 0.1f).SetUpdate(TweenUpdate::FixedStep);
    tweens.MoveBy(frame, Vec3(1, 0, 0), 0.1f);
    app.Step(0.01f);
    EXPECT_FLOAT_EQ(fixed.position().x, 0.0f);
    EXPECT_NEAR(frame.position().x, 0.1f, 1e-5f);
    app.Step(0.01f);
    EXPECT_NEAR(fixed.position().x, 0.2f, 1e-5f);
    app.Step(0.01f);
    EXPECT_NEAR(fixed.position().x, 0.2f, 1e-5f);
    app.Step(0.01f, 7);  // 5 steps in all
    EXPECT_NEAR(fixed.position().x, 1.0f, 1e-5f);
    EXPECT_EQ(tweens.runningCount(), 0);
}

TEST_F(TweensTest, DestroyedTargetStopsSilently) {
    GameObject* go = app.Create("victim");
    auto* b = go->AddComponent<Blend>();
    int completions = 0;
    auto done = [&completions] { ++completions; };
    TweenHandle m = tweens.MoveBy(go->transform(), Vec3(0, 1, 0), 0.5f).OnComplete(done);
    TweenHandle f =
        tweens
            .FloatTo(
                *b, [b] { return b->amount; }, [b](float v) { b->amount = v; }, 0.0f, 0.5f)
            .OnComplete(done)
            .SetUpdate(TweenUpdate::FixedStep);
    // An owner component destroyed on its own ends its tween as well.
    GameObject* other = app.Create("other");
    auto* ob = other->AddComponent<Blend>();
    TweenHandle g = tweens.FloatTo(
        *ob, [ob] { return ob->amount; }, [ob](float v) { ob->amount = v; }, 0.0f, 0.5f);
    app.Step(0.1f);
    app.scene().Destroy(go);
    app.scene().Destroy(ob);
    app.Step(0.1f);  // still present this frame; gone at its end
    EXPECT_FALSE(m.IsRunning());
    EXPECT_FALSE(f.IsRunning());
    EXPECT_FALSE(g.IsRunning());
    app.Step(0.1f, 10);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(tweens.runningCount(), 0);
    EXPECT_FLOAT_EQ(other->transform().position().y, 0.0f);
}

TEST_F(TweensTest, CompletionFiresOnceAndMayStartAnotherTween) {
    Transform& t = app.Create("t")->transform();
    int completions = 0;
    TweenHandle second;
    tweens.MoveBy(t, Vec3(1, 0, 0), 0.2f).OnComplete([&] {
        ++completions;
        second = tweens.MoveBy(t, Vec3(0, 1, 0), 0.2f);
    });
    app.Step(0.1f, 2);
    EXPECT_EQ(completions, 1);
    ExpectVec(t.position(), Vec3(1, 0, 0));  // the new tween starts at the next pass
    EXPECT_TRUE(second.IsRunning());
    app.Step(0.1f, 10);
    EXPECT_EQ(completions, 1);
    ExpectVec(t.position(), Vec3(1, 1, 0));
}

TEST_F(TweensTest, DelayHoldsTheStartAndStartValuesAreTakenAfterIt) {
    Transform& t = app.Create("t")->transform();
    TweenHandle h = tweens.MoveTo(t, Vec3(10, 0, 0), 0.5f).SetDelay(0.3f);
    app.Step(0.1f, 2);
    EXPECT_TRUE(h.IsRunning());
    t.SetPosition(Vec3(4, 0, 0));  // moved during the delay: the tween starts from here
    app.Step(0.1f, 1);
    ExpectVec(t.position(), Vec3(4, 0, 0));
    app.Step(0.1f, 2);  // 0.2 s of 0.5 past the delay
    ExpectVec(t.position(), Vec3(4 + 6 * 0.4f, 0, 0));
    app.Step(0.1f, 3);
    ExpectVec(t.position(), Vec3(10, 0, 0));
    EXPECT_FALSE(h.IsRunning());
}

TEST_F(TweensTest, RotationsTakeTheShortestWay) {
    // World rotation from yaw 10 to yaw 350 turns back through 0, not forward through 180.
    Transform& cam = app.Create("cam")->transform();
    cam.SetEulerAngles(Vec3(0, 10, 0));
    tweens.RotateTo(cam, Vec3(0, 350, 0), 0.2f);
    app.Step(0.1f);
    EXPECT_NEAR(math::Angle(cam.rotation(), math::Euler(0, 0, 0)), 0.0f, 1e-2f);
    app.Step(0.1f);
    EXPECT_NEAR(math::Angle(cam.rotation(), math::Euler(0, 350, 0)), 0.0f, 1e-2f);

    // Rotate-by 350 in shortest mode is -10; it adds to a second turn and to a change made
    // from outside while both run.
    Transform& tower = app.Create("tower")->transform();
    tweens.LocalRotateBy(tower, Vec3(0, 350, 0), 0.4f).SetEase(Ease::OutQuad);
    tweens.LocalRotateBy(tower, Vec3(0, 30, 0), 0.2f);
    app.Step(0.1f);
    tower.SetLocalRotation(tower.localRotation() * math::Euler(0, 5, 0));
    app.Step(0.1f, 4);
    EXPECT_NEAR(math::Angle(tower.localRotation(), math::Euler(0, 25, 0)), 0.0f, 1e-2f);

    // The full way really goes round.
    Transform& spin = app.Create("spin")->transform();
    tweens.LocalRotateBy(spin, Vec3(0, 270, 0), 0.2f, RotateMode::Full);
    app.Step(0.1f);
    EXPECT_NEAR(spin.localEulerAngles().y, 135.0f, 1e-2f);
}

TEST_F(TweensTest, CurveEasePlaysTheWholeCurveOverTheDuration) {
    // A hop whose keys end at time 2: half way through the tween reads the curve at time 1.
    AnimationCurve hop({{0, 0, 0, 0}, {1, 3, 0, 0}, {2, 0, 0, 0}});
    Transform& t = app.Create("t")->transform();
    tweens.MoveBy(t, Vec3(0, 1, 0), 1.0f).SetEase(hop).SetUpdate(TweenUpdate::FixedStep);
    tweens.MoveBy(t, Vec3(2, 0, 0), 1.0f).SetEase(Ease::OutQuad).SetUpdate(TweenUpdate::FixedStep);
    app.Step(0.02f, 25);
    ExpectVec(t.position(), Vec3(2 * 0.75f, 3, 0), 1e-3f);
    app.Step(0.02f, 25);
    ExpectVec(t.position(), Vec3(2, 0, 0), 1e-3f);
}

TEST_F(TweensTest, ASetterThatStopsItsTweenAndStartsAnotherLeavesTheNewOneRunning) {
    // The new tween takes the record the stopped one just gave back.
    auto* blend = app.Create("blend")->AddComponent<Blend>();
    TweenHandle first, second;
    int completions = 0;
    first = tweens.FloatTo(
        *blend, [blend] { return blend->amount; },
        [&](float v) {
            blend->amount = v;
            if (v < 0.0f || second.IsRunning()) return;
            first.Stop();
            second = tweens.FloatTo(
                *blend, [blend] { return blend->amount; }, [blend](float w) { blend->amount = w; },
                5.0f, 1.0f);
            second.OnComplete([&] { ++completions; });
        },
        0.0f, 0.1f);
    app.Step(0.1f);  // the first tween's last step
    EXPECT_TRUE(second.IsRunning());
    EXPECT_EQ(completions, 0);
    app.Step(0.1f, 10);
    EXPECT_EQ(completions, 1);
    EXPECT_NEAR(blend->amount, 5.0f, 1e-4f);
}
