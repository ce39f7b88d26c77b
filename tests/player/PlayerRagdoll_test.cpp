// The switch between the animated body and the ragdoll on the real template: pose copy, the
// impulses per side, the way back under the ragdoll's hip, and the pose blend.
#include <gtest/gtest.h>

#include <cmath>

#include "PlayerWorld.h"
#include "player/BodyPartProperties.h"

using namespace zel;
using test::kFrame;

namespace {

// Takes the real character through the switch to its ragdoll and back, and checks velocities,
// poses and blend state after each step. Character tests build a fresh PlayerWorld, whose
// AddPlayer steps one frame, so the character is started before it is switched. While it is limp
// `rb` refers to the hip's body, and after TransitionToAnimation to the root's again, so the same
// expression reads different bodies on either side of a switch. Side gives the sign a part's push
// is expected to have, 0 for bodies without BodyPartProperties.
float Side(const Rigidbody& b) {
    auto* part = b.gameObject().GetComponent<BodyPartProperties>();
    return part ? part->sideVerValue : 0.0f;
}

TEST(BodyParts, SideValuesFromTheirEnumerations) {
    test::HeadlessApp app;
    struct Case {
        SideVer ver;
        SideHor hor;
        float verValue, horValue;
    };
    for (Case c :
         {Case{SideVer::None, SideHor::Up, 0, 1}, Case{SideVer::Left, SideHor::Down, 1, -1},
          Case{SideVer::Right, SideHor::Up, -1, 1}}) {
        GameObject* go = app.Create("part");
        go->SetActive(false);
        auto* b = go->AddComponent<BodyPartProperties>();
        b->sideVer = c.ver;
        b->sideHor = c.hor;
        go->SetActive(true);  // created now, with the scene values in place
        EXPECT_EQ(b->sideVerValue, c.verValue);
        EXPECT_EQ(b->sideHorValue, c.horValue);
    }
}

// Standing still, then switched with a push sign: left parts go one way along the hip's
// downward axis, right parts the other, the middle not at all.
TEST(RagdollSwitch, ImpulsesBySideAndSign) {
    for (float sign : {1.0f, -1.0f, 0.0f}) {
        test::PlayerWorld w;
        Player* p = w.AddPlayer();
        ASSERT_TRUE(p);
        // The switch hands the body's velocity on to the parts, so it is cleared first; what they
        // show afterwards is the push alone.
        p->rb->SetVelocity(Vec3(0.0f));
        p->TransitionToRagdoll(sign, true);
        ASSERT_TRUE(p->isRagdoll);
        ASSERT_EQ(p->rb.get(), p->ragdollHip->gameObject().GetComponent<Rigidbody>());
        ASSERT_GT(p->ragdollHip->Up().y, 0.5f) << "upright hip: pushes act along world down";
        int pushed = 0;
        for (auto& b : p->ragdollRigidbodies) {
            Vec3 v = b->velocity();
            float s = Side(*b) * sign;
            EXPECT_EQ(v.x, 0.0f);
            EXPECT_EQ(v.z, 0.0f);
            // Zero covers the middle parts and the whole sign 0 run, and leaving here also keeps
            // the division below from dividing by zero.
            if (s == 0) {
                EXPECT_EQ(v.y, 0.0f) << b->gameObject().name << " sign " << sign;
                continue;
            }
            ++pushed;
            // A left part of mass 2 under sign 1 that got v.y = -0.2 gives 0.2 * 2 / 1 = 0.4; a
            // right part has s = -1 and v.y = 0.2, again 0.4. A push the wrong way comes out
            // negative and fails the lower bound.
            float strength = -v.y * b->mass / s;  // D is straight down: v.y = -r s / m
            EXPECT_GE(strength, 0.25f - 1e-5f) << b->gameObject().name << " sign " << sign;
            EXPECT_LE(strength, 0.5f + 1e-5f) << b->gameObject().name << " sign " << sign;
        }
        EXPECT_EQ(pushed, sign == 0 ? 0 : 8) << "two arms and two legs of two parts each";
    }
}

TEST(RagdollSwitch, FailSwitchKeepsTheBodysVelocity) {
    test::PlayerWorld w;
    Player* p = w.AddPlayer();
    ASSERT_TRUE(p);
    p->rb->SetVelocity({0, -6, 0});
    p->TransitionToRagdoll(0, true);
    for (auto& b : p->ragdollRigidbodies) EXPECT_EQ(b->velocity(), Vec3(0, -6, 0));
}

TEST(RagdollSwitch, SecondSwitchCopiesNoPoseAndPushesHarder) {
    test::PlayerWorld w;
    Player* p = w.AddPlayer();
    ASSERT_TRUE(p);
    p->TransitionToRagdoll(1, false);
    w.app.Step(kFrame, 5);
    std::vector<Quat> pose;
    for (auto& t : p->charRagdollTransforms) pose.push_back(t->localRotation());
    std::vector<Vec3> before;
    for (auto& b : p->ragdollRigidbodies) before.push_back(b->velocity());
    // Turns an animated bone after the ragdoll's pose was recorded, so a second pose copy would
    // show up as a changed rotation in the last loop.
    p->charAnimationTransforms[1]->SetLocalRotation(math::Euler(40, 0, 0));
    p->TransitionToRagdoll(1, true);
    bool above = false;
    for (size_t i = 0; i < p->ragdollRigidbodies.size(); ++i) {
        Rigidbody& b = *p->ragdollRigidbodies[i];
        float s = Side(b);
        if (s == 0) continue;
        // After five frames the hip may have tipped, so only the sign of its up axis is used: a
        // left part (s = 1) must gain downward speed while u is positive, and upward speed once
        // the hip is upside down.
        float u = p->ragdollHip->Up().y;
        float dy = b.velocity().y - before[i].y;
        float strength = std::abs(dy) * b.mass;
        EXPECT_GE(strength, 0.25f - 1e-4f) << b.gameObject().name;
        EXPECT_LE(strength, 1.0f + 1e-4f) << b.gameObject().name;
        EXPECT_EQ(dy<0, s * u> 0) << b.gameObject().name;
        above = above || strength > 0.5f;
    }
    EXPECT_TRUE(above) << "eight draws up to 1.0: at least one above the fresh switch's 0.5";
    for (size_t i = 0; i < pose.size(); ++i)
        EXPECT_EQ(p->charRagdollTransforms[i]->localRotation(), pose[i]) << "bone " << i;
}

TEST(RagdollSwitchBack, RootStandsUnderTheHipAndMovesWithIt) {
    test::PlayerWorld w;
    Player* p = w.AddPlayer({2, 10, -3});
    ASSERT_TRUE(p);
    p->TransitionToRagdoll(1, true);
    w.app.Step(kFrame, 40);
    Vec3 hip = p->ragdollHip->position();
    // Read before the switch back, while `rb` is still the hip's body; the root's body must take
    // over this vertical speed and no sideways one.
    float hipVy = p->rb->velocity().y;
    Vec3 root = p->transform().position();
    ASSERT_GT(std::abs(hip.y - root.y - p->defaultHipHeight), 1.0f) << "the ragdoll fell away";
    p->TransitionToAnimation();
    EXPECT_FALSE(p->isRagdoll);
    EXPECT_NEAR(glm::length(p->ragdollHip->position() - hip), 0.0f, 1e-4f);
    Vec3 now = p->transform().position();
    // With the root at 10, the hip at 7 and a hip height of 1, the root must go to 6. The gap
    // asserted above makes sure that a root left in place would fail here.
    EXPECT_NEAR(now.y, hip.y - p->defaultHipHeight, 1e-4f);
    EXPECT_EQ(now.x, root.x);
    EXPECT_EQ(now.z, root.z);
    EXPECT_EQ(&p->rb->gameObject(), &p->gameObject());
    EXPECT_EQ(p->rb->velocity(), Vec3(0, hipVy, 0));
    EXPECT_FALSE(p->charRagdoll->activeSelf());
    EXPECT_TRUE(p->charAnimation->activeSelf());
    EXPECT_TRUE(p->blendPoses);
    EXPECT_EQ(p->storedHipPos, Vec3(0.0f));
    // The same frame already shows the ragdoll's pose.
    EXPECT_NEAR(glm::length(p->animHip->position() - hip), 0.0f, 1e-4f);
}

TEST(PoseBlend, EasesOutOverHalfASecond) {
    test::PlayerWorld w;
    Player* p = w.AddPlayer();
    ASSERT_TRUE(p);
    p->BlendThePose();
    EXPECT_FALSE(p->blendPoses) << "no ragdoll pose pending";
    p->TransitionToRagdoll(-1, true);
    w.app.Step(kFrame, 20);
    p->TransitionToAnimation();
    ASSERT_TRUE(p->blendPoses);
    EXPECT_EQ(p->blendAmount, 1.0f);
    w.app.RunFor(0.25f, 0.01f);
    // Halfway through the half second out-quad gives 1 - 0.5 * 0.5 = 0.75, which leaves 0.25. The
    // amount falls by about 0.02 per 0.01 s frame here, so the tolerance allows one frame either
    // way.
    EXPECT_NEAR(p->blendAmount, 0.25f, 0.03f) << "1 - out-quad(0.5)";
    EXPECT_TRUE(p->blendPoses);
    w.app.RunFor(0.26f, 0.01f);
    // The amount is back at 1 when the blend is over, so blendPoses and not the amount tells
    // whether one is running.
    EXPECT_EQ(p->blendAmount, 1.0f);
    EXPECT_FALSE(p->blendPoses);
}

TEST(PoseBlend, MinusOneMeansTheCurrentAmount) {
    test::PlayerWorld w;
    Player* p = w.AddPlayer();
    ASSERT_TRUE(p);
    // The offset is about 0.46 long, so a hip that was not blended stays clearly beyond the 0.3
    // checked first.
    p->charRagdollTransforms[0]->SetPosition(p->animHip->position() + Vec3(0.4f, -0.2f, 0.1f));
    p->charRagdollTransforms[0]->SetRotation(math::Euler(0, 0, 60));
    Vec3 target = p->charRagdollTransforms[0]->position();
    p->OverrideAnimationForBlendPos(-1);
    EXPECT_GT(glm::length(p->animHip->position() - target), 0.3f) << "nothing pending: no blend";
    p->blendPoses = true;
    p->blendAmount = 1.0f;
    p->OverrideAnimationForBlendPos(-1);
    EXPECT_NEAR(glm::length(p->animHip->position() - target), 0.0f, 1e-5f);
    EXPECT_LT(math::Angle(p->animHip->rotation(), math::Euler(0, 0, 60)), 0.01f);
}

}  // namespace
