// The character's own cycle on the real template: combo speeds and trails, the fall animation,
// the extra fall gravity, the jump routine as animated body and as ragdoll, and the stun window.
#include <gtest/gtest.h>

#include <set>

#include "PlayerWorld.h"
#include "engine/anim/Animator.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/run/Random.h"
#include "player/BodyPartProperties.h"
#include "player/FollowBodyPart.h"
#include "player/StunCollider.h"
#include "tower/TowerObject.h"

using namespace zel;
using test::kFrame;

namespace {

// Drives the real character in a small physics world, mostly by setting its state and calling its
// methods directly instead of waiting for landings, then steps frames and reads the result. The
// combo count sets the take-off speed that StartJumpIE launches with; when that routine ends,
// isJumping is cleared and canFall is armed for the next descent. A stun or TransitionToRagdoll
// moves rb from the root's body to the ragdoll's hip until recovery, so a test must know which
// body it holds.
TEST(PlayerCombo, SpeedAndTrailsFollowTheCount) {
    test::PlayerWorld w;
    Player* p = w.AddPlayer();
    ASSERT_TRUE(p);
    ASSERT_EQ(p->trails.size(), 2u);
    struct Case {
        int count;
        float speed;
        bool trails;
    };
    // The speed is 8 plus the count, so 7 gives 15, and the trails are lit from 3 upwards. The
    // last case drops from 7 back to 1 to show that lit trails also go out.
    for (Case c : {Case{0, 8, false}, Case{1, 9, false}, Case{2, 10, false}, Case{3, 11, true},
                   Case{7, 15, true}, Case{1, 9, false}}) {
        p->UpdateJumpComboCount(c.count);
        EXPECT_EQ(p->jumpComboCount, c.count);
        EXPECT_EQ(p->currentJumpVelocity, c.speed) << "combo " << c.count;
        EXPECT_EQ(p->GetJumpVelocity(), c.speed);
        for (auto& t : p->trails) EXPECT_EQ(t->activeSelf(), c.trails) << "combo " << c.count;
    }
    // Lit trails ride on the hands of the animated body, as posed this frame.
    p->UpdateJumpComboCount(4);
    w.app.Step(kFrame, 3);
    for (auto& t : p->trails) {
        auto* f = t->GetComponent<FollowBodyPart>();
        ASSERT_TRUE(f && f->bodyPartToFollow);
        EXPECT_EQ(t->transform().position(), f->bodyPartToFollow->position());
        // A search with rfind from position 0 can match only at the start, so a result of 0 means
        // that the name begins with "Hand.".
        EXPECT_EQ(f->bodyPartToFollow->gameObject().name.rfind("Hand.", 0), 0u);
    }
    p->EndGame();
    EXPECT_TRUE(p->isDead);
    EXPECT_FALSE(p->isMove);
    for (auto& t : p->trails) EXPECT_FALSE(t->activeSelf()) << "the end of the game puts them out";
}

TEST(PlayerSetUp, SkeletonsPairUpAndTheRagdollWaitsSwitchedOff) {
    test::PlayerWorld w;
    Player* p = w.AddPlayer({0, 5, 0});
    ASSERT_TRUE(p);
    ASSERT_GT(p->charAnimationTransforms.size(), 10u);
    ASSERT_EQ(p->charAnimationTransforms.size(), p->charRagdollTransforms.size());
    // Equal sizes alone would not reveal a shifted pairing, so the names are compared index by
    // index.
    for (size_t i = 0; i < p->charAnimationTransforms.size(); ++i)
        EXPECT_EQ(p->charAnimationTransforms[i]->gameObject().name,
                  p->charRagdollTransforms[i]->gameObject().name)
            << "bone " << i;
    EXPECT_EQ(p->charAnimationTransforms[0], p->animHip);
    EXPECT_FALSE(p->charRagdoll->activeSelf());
    EXPECT_TRUE(p->charAnimation->activeSelf());
    EXPECT_EQ(&p->rb->gameObject(), &p->gameObject());
    EXPECT_EQ(p->rb->mass, 1.0f);
    EXPECT_EQ(p->rb->drag, 1.0f);
    EXPECT_EQ(p->rb->interpolation, RigidbodyInterpolation::Interpolate);
    EXPECT_EQ(p->rb->collisionDetectionMode, CollisionDetectionMode::ContinuousSpeculative);
    // With x, z and all rotation frozen, height is the only freedom the root's body has.
    EXPECT_EQ(p->rb->constraints, kFreezePositionX | kFreezePositionZ | kFreezeRotation);
    EXPECT_NEAR(p->defaultHipHeight, 0.6f, 0.03f)
        << "the rig's hip height at the character's scale";
    EXPECT_EQ(p->previousPosition, Vec3(0.0f)) << "kept only once the level runs";
    EXPECT_EQ(w.level->currentPlayer, p);
}

TEST(PlayerFall, AnimationFiresOncePerJumpAndNeverAsRagdoll) {
    test::PlayerWorld w;
    Player* p = w.AddPlayer();
    ASSERT_TRUE(p);
    // The first frames of the drop fire it; it stays spent for the rest of the fall.
    w.app.Step(kFrame, 2);
    EXPECT_FALSE(p->canFall);
    w.app.Step(kFrame, 20);
    EXPECT_FALSE(p->canFall);
    // A take-off re-arms it only when the routine ends, and it fires again at the top.
    p->UpdateJumpComboCount(0);
    p->isJumping = true;
    p->StartJumpIE();
    int fired = 0, frames = 0;
    bool armed = false;
    while (frames++ < 120) {
        // Firing shows only as canFall going from true to false across a step, so the flag is
        // sampled before each one.
        bool before = p->canFall;
        w.app.Step(kFrame);
        if (p->canFall) armed = true;
        if (before && !p->canFall) {
            ++fired;
            EXPECT_LT(p->rb->velocity().y, 0.0f);
        }
    }
    EXPECT_TRUE(armed);
    EXPECT_EQ(fired, 1);
    // As a ragdoll nothing fires, armed or not.
    p->TransitionToRagdoll(0, false);
    p->canFall = true;
    w.app.Step(kFrame, 10);
    EXPECT_TRUE(p->canFall);
}

TEST(PlayerFall, EveryFallVariantIsPicked) {
    test::PlayerWorld w;
    Player* p = w.AddPlayer();
    ASSERT_TRUE(p);
    // A fixed seed repeats the same draws on every run, so whether all the variants turn up in 40
    // tries does not depend on luck.
    Random::Seed(7);
    std::set<int> seen;
    for (int i = 0; i < 40; ++i) {
        // Each firing spends the flag and needs a descending body, so both are set again for every
        // draw.
        p->canFall = true;
        p->rb->SetVelocity({0, -1, 0});
        w.app.Step(kFrame);
        seen.insert(p->animator->GetInteger("randGoDown"));
    }
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
}

// Two identical worlds differ in one flag; after one frame their velocities differ by exactly
// the extra fall gravity, or not at all.
TEST(PlayerFall, ExtraGravityOnlyWhileDescendingAndNotStunned) {
    struct Case {
        float v0;
        bool stunned;
        bool extra;
    };
    for (Case c : {Case{-5, false, true}, Case{-5, true, false}, Case{5, false, false}}) {
        test::PlayerWorld a, b;
        Player* pa = a.AddPlayer();
        Player* pb = b.AddPlayer();
        ASSERT_TRUE(pa && pb);
        pa->rb->SetVelocity({0, c.v0, 0});
        pb->rb->SetVelocity({0, c.v0, 0});
        pa->isFalling = c.stunned;
        pb->isFalling = true;  // the reference: never any extra
        a.app.Step(kFrame);
        b.app.Step(kFrame);
        // Ordinary gravity and drag act on both bodies, so the subtraction leaves only what the
        // flag changes.
        float extra = pa->rb->velocity().y - pb->rb->velocity().y;
        float want = c.extra ? -9.81f * 0.5f * kFrame : 0.0f;
        EXPECT_NEAR(extra, want, 1e-5f) << "v0 " << c.v0 << " stunned " << c.stunned;
    }
}

TEST(PlayerJump, AnimatedBodyLeavesAtOnceAndTheLandingEndsAfterATenth) {
    test::PlayerWorld w;
    Player* p = w.AddPlayer();
    ASSERT_TRUE(p);
    p->UpdateJumpComboCount(1);
    p->isJumping = true;
    p->StartJumpIE();
    // Checked before any frame runs: the routine sets the speed within the call itself. A combo of
    // 1 gives 8 + 1 = 9.
    EXPECT_EQ(p->rb->velocity(), Vec3(0, 9, 0));
    // The two runs bracket the tenth of a second: still landing after 0.09 s, finished after 0.11
    // s.
    w.app.RunFor(0.09f, 0.01f);
    EXPECT_TRUE(p->isJumping);
    w.app.RunFor(0.02f, 0.01f);
    EXPECT_FALSE(p->isJumping);
    EXPECT_TRUE(p->canFall);
    EXPECT_FALSE(p->isRagdoll);
}

TEST(PlayerJump, RagdollWaitsThenHipLeavesAtExactlyTheTakeOffSpeedAndComesBack) {
    test::PlayerWorld w;
    Player* p = w.AddPlayer();
    ASSERT_TRUE(p);
    p->TransitionToRagdoll(1, true);
    w.app.Step(kFrame, 10);
    p->UpdateJumpComboCount(2);
    p->isJumping = true;
    float start = w.app.world().time.time;
    p->StartJumpIE();
    // Kept in a local because rb names the ragdoll's hip only until the recovery, when it goes
    // back to the root's body.
    Rigidbody* hip = p->rb.get();
    ASSERT_EQ(&hip->gameObject().transform(), p->ragdollHip.get());
    float launched = -1;
    for (int i = 0; i < 60 && launched < 0; ++i) {
        w.app.Step(kFrame);
        // A combo of 2 gives 8 + 2 = 10. The comparison is exact because the speed has to be seen
        // in the frame that sets it, before gravity or drag alters it.
        if (hip->velocity().y == 10.0f) launched = w.app.world().time.time - start;
    }
    // If no launch was seen, the -1 fails here as well. The routine resumes only on a frame, so
    // the launch may come up to one frame after the 0.35 s wait; the 1e-4 allows for rounding in
    // the summed frame times.
    ASSERT_GE(launched, 0.35f - 1e-4f) << "launched before the wait was over";
    EXPECT_LT(launched, 0.35f + kFrame + 1e-4f);
    // The launch is straight up: no part may keep sideways speed from the tumbling.
    for (auto& b : p->ragdollRigidbodies) {
        EXPECT_EQ(b->velocity().x, 0.0f) << b->gameObject().name;
        EXPECT_EQ(b->velocity().z, 0.0f) << b->gameObject().name;
    }
    EXPECT_TRUE(p->isRagdoll);
    // The ragdoll lasts another tenth of a second after the launch; the extra frame allows for the
    // routine resuming on a frame boundary.
    w.app.RunFor(0.1f + kFrame);
    EXPECT_FALSE(p->isRagdoll);
    EXPECT_FALSE(p->isJumping);
    EXPECT_EQ(&p->rb->gameObject(), &p->gameObject());
    EXPECT_GT(p->rb->velocity().y, 0.0f) << "the animated body carries on upwards";
}

TEST(PlayerStun, WindowLastsAQuarterSecondAndIgnoresContactsMeanwhile) {
    test::PlayerWorld w;
    Player* p = w.AddPlayer();
    ASSERT_TRUE(p);
    p->UpdateJumpComboCount(5);
    auto* sc = w.app.Create("Spikes")->AddComponent<StunCollider>();
    EXPECT_EQ(sc->StunDuration(), 0.25f);
    GameObject* bodyPart = w.Part("CharAnimation/BodyCollider");
    ASSERT_TRUE(bodyPart);
    auto* col = bodyPart->GetComponent<Collider>();
    p->rb->SetVelocity({0, -4, 0});
    sc->OnTriggerEnter(*col);
    EXPECT_TRUE(p->isFalling);
    EXPECT_TRUE(p->isRagdoll);
    // The collider was given no player beforehand; the contact has to find it from the body part
    // that touched.
    EXPECT_EQ(sc->player, p);
    for (auto& b : p->ragdollRigidbodies)
        EXPECT_LT(std::abs(b->velocity().y), 3.0f) << "stopped dead before the kick";
    // A second contact inside the window changes nothing.
    std::vector<float> before;
    for (auto& b : p->ragdollRigidbodies) before.push_back(b->velocity().y);
    sc->OnTriggerEnter(*col);
    // No frame runs between the two readings, so exact equality is fair: gravity has not acted,
    // and a second kick would show.
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(p->ragdollRigidbodies[i]->velocity().y, before[i]);
    // The two runs bracket the window of 0.25 s: still stunned after 0.245 s, free after 0.255 s.
    w.app.RunFor(0.245f, 0.005f);
    EXPECT_TRUE(p->isFalling);
    w.app.RunFor(0.01f, 0.005f);
    EXPECT_FALSE(p->isFalling);
}

TEST(PlayerStun, ContactDuringALandingOrByAStrayObjectChangesNothing) {
    test::PlayerWorld w;
    Player* p = w.AddPlayer();
    ASSERT_TRUE(p);
    auto* sc = w.app.Create("Spikes")->AddComponent<StunCollider>();
    p->isJumping = true;
    sc->OnTriggerEnter(*w.Part("CharAnimation/BodyCollider")->GetComponent<Collider>());
    EXPECT_FALSE(p->isFalling);
    // Cleared so that the crate is ignored for what it is, and not because a landing is under way.
    p->isJumping = false;
    GameObject* stray = w.app.Create("Crate");
    auto* box = stray->AddComponent<BoxCollider>();
    sc->OnTriggerEnter(*box);
    EXPECT_FALSE(p->isFalling);
    EXPECT_FALSE(p->isRagdoll);
}

// The push side comes from the character's x against the tower object's body: level with it
// counts as the positive side, where left parts are kicked along the upright hip's down axis.
TEST(PlayerStun, PushSideFromTheBodysXWithZeroCountingPositive) {
    for (float offset : {0.0f, 0.5f, -0.5f}) {
        test::PlayerWorld w;
        Player* p = w.AddPlayer({1, 10, 0});
        ASSERT_TRUE(p);
        GameObject* obstacle = w.app.Create("Obstacle");
        GameObject* body = w.app.Create("body", &obstacle->transform());
        body->transform().SetPosition({1 + offset, 10, 2});
        auto* tower = obstacle->AddComponent<TowerObject>();
        tower->body = body;
        auto* sc = obstacle->AddComponent<StunCollider>();
        // HeadCollision is called directly, without the trigger contact before it, so the test
        // supplies the tower object and the player itself.
        sc->towerObject = tower;
        sc->player = p;
        sc->HeadCollision(*w.Part("CharAnimation/BodyCollider"), true);
        ASSERT_TRUE(p->isRagdoll);
        // An offset of 0.5 puts the body at x 1.5, so dx = 1 - 1.5 = -0.5 and the sign is -1.
        // Offsets of 0 and -0.5 give dx 0 and 0.5, both counted as +1.
        float sign = offset > 0 ? -1.0f : 1.0f;  // dx = root x - body x
        for (auto& b : p->ragdollRigidbodies) {
            float side = b->gameObject().GetComponent<BodyPartProperties>()->sideVerValue;
            // A side value of 0 makes the product below 0, which predicts no direction, so such
            // parts are left out.
            if (side == 0) continue;
            // A part must move down exactly when its side and the sign agree. With side 1 and
            // offset 0.5 the product is -1, so that part must not be moving down.
            EXPECT_EQ(b->velocity().y<0, side * sign> 0)
                << b->gameObject().name << " offset " << offset;
        }
    }
}

}  // namespace
