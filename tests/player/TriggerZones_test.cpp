// The jump, fail and win zones with the real character.
#include <gtest/gtest.h>

#include "PlayerWorld.h"
#include "engine/anim/Animator.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "player/FailCollider.h"
#include "player/JumpCollider.h"
#include "player/WinCollider.h"
#include "tower/Trampoline.h"

using namespace zel;
using test::kFrame;

namespace {

// Calls the zones' OnTriggerEnter directly instead of waiting for physics contacts, so a test sets
// height, velocity and flags and reads what one call did. Jump zones are put together by hand
// around a trampoline; the fail and win tests also add the game controller and call StartMoving
// before they expect a loss or a win. The character's flags are input and result at once, which is
// why table cases build a new world each time. BodyCollider supplies the animated body's collider
// as the one that enters.
Collider& BodyCollider(test::PlayerWorld& w) {
    return *w.Part("CharAnimation/BodyCollider")->GetComponent<Collider>();
}

// A trampoline whose body stands at height 5, with its landing zone.
JumpCollider* AddJumpZone(test::PlayerWorld& w) {
    GameObject* t = w.app.Create("Trampoline");
    auto* tr = t->AddComponent<Trampoline>();
    GameObject* body = w.app.Create("body", &t->transform());
    body->transform().SetPosition({0, 5, 0});
    // No template fills these links here: the zone finds its trampoline, and the trampoline the
    // body whose height the landing cases are measured against.
    tr->body = body;
    auto* jc = w.app.Create("JumpTrigger", &body->transform())->AddComponent<JumpCollider>();
    jc->trampoline = tr;
    return jc;
}

// A landing needs a vertical speed of zero or less, neither flag set, and a height of at least 5
// either now or at the end of the last frame. The earlier height matters for fast falls: at speed
// 12 a 60th of a second covers 0.2, enough to pass the body's height between two frames.
TEST(JumpZone, LandsOnlyADescendingCharacterThatWasNotBelowBothFrames) {
    struct Case {
        float y, previousY, vy;
        bool jumping, stunned;
        bool lands;
        const char* what;
    };
    const Case cases[] = {
        {5.2f, 5.6f, -3, false, false, true, "above, falling"},
        {5.0f, 4.0f, -3, false, false, true, "level with the body now"},
        {4.8f, 5.0f, -3, false, false, true, "was level with it at the end of the last frame"},
        {4.8f, 4.9f, -3, false, false, false, "below in both frames"},
        {5.2f, 5.6f, 0, false, false, true, "resting counts as descending"},
        {5.2f, 5.0f, 2, false, false, false, "rising through"},
        {5.2f, 5.6f, -3, true, false, false, "already landing"},
        {5.2f, 5.6f, -3, false, true, false, "stunned"},
    };
    for (const Case& c : cases) {
        test::PlayerWorld w;
        Player* p = w.AddPlayer();
        ASSERT_TRUE(p);
        JumpCollider* jc = AddJumpZone(w);
        p->transform().SetPosition({0, c.y, 0});
        // Set after AddPlayer has stepped its frame and with no step before the call, so the zone
        // sees exactly these two heights.
        p->previousPosition = {0, c.previousY, 0};
        p->rb->SetVelocity({0, c.vy, 0});
        p->isJumping = c.jumping;
        // isFalling stands for stunned, not for moving down; the descent is judged by the
        // velocity.
        p->isFalling = c.stunned;
        jc->OnTriggerEnter(BodyCollider(w));
        // In the "already landing" case the flag is set beforehand and proves nothing, so the
        // trampoline comparison below is what shows that the zone refused.
        EXPECT_EQ(p->isJumping, c.lands || c.jumping) << c.what;
        EXPECT_EQ(p->currentTrampoline == jc->trampoline, c.lands) << c.what;
    }
}

TEST(JumpZone, OnlyPlayerTaggedCollidersLand) {
    test::PlayerWorld w;
    Player* p = w.AddPlayer();
    JumpCollider* jc = AddJumpZone(w);
    // This height and speed meet the landing rule, so the ball can only be refused for its
    // collider; the second call shows that the same state does land.
    p->transform().SetPosition({0, 5.5f, 0});
    p->rb->SetVelocity({0, -2, 0});
    auto* stray = w.app.Create("Ball")->AddComponent<BoxCollider>();
    jc->OnTriggerEnter(*stray);
    EXPECT_FALSE(p->isJumping);
    jc->OnTriggerEnter(BodyCollider(w));
    EXPECT_TRUE(p->isJumping);
}

TEST(FailZone, LosesOnceHoweverManyPartsArrive) {
    test::PlayerWorld w;
    w.AddGame();
    Player* p = w.AddPlayer();
    ASSERT_TRUE(p);
    auto* fail = w.app.Create("Void")->AddComponent<FailCollider>();
    fail->OnTriggerEnter(BodyCollider(w));
    EXPECT_FALSE(p->isRagdoll) << "before the start the zone does nothing";
    EXPECT_FALSE(p->isDead);
    p->StartMoving();
    p->rb->SetVelocity({0, -12, 0});
    fail->OnTriggerEnter(BodyCollider(w));
    EXPECT_TRUE(p->isRagdoll);
    EXPECT_TRUE(p->isDead);
    EXPECT_FALSE(p->isMove);
    for (auto& b : p->ragdollRigidbodies) EXPECT_EQ(b->velocity(), Vec3(0, -12, 0)) << "no push";
    // Every later part finds the level over.
    for (auto& b : p->ragdollRigidbodies)
        fail->OnTriggerEnter(*b->gameObject().GetComponent<Collider>());
    for (auto& b : p->ragdollRigidbodies) EXPECT_EQ(b->velocity(), Vec3(0, -12, 0));
}

TEST(FailZone, AnAlreadyLimpCharacterIsNotSwitchedAgainButStillLoses) {
    test::PlayerWorld w;
    w.AddGame();
    Player* p = w.AddPlayer();
    p->StartMoving();
    p->TransitionToRagdoll(1, true);
    // The push gives arms and legs speeds of their own, so each part is compared with its own
    // value from before the zone.
    std::vector<Vec3> v;
    for (auto& b : p->ragdollRigidbodies) v.push_back(b->velocity());
    auto* fail = w.app.Create("Void")->AddComponent<FailCollider>();
    fail->OnTriggerEnter(*p->ragdollHip->gameObject().GetComponent<Collider>());
    EXPECT_TRUE(p->isDead);
    for (size_t i = 0; i < v.size(); ++i) EXPECT_EQ(p->ragdollRigidbodies[i]->velocity(), v[i]);
}

// Prepares a game, a character and a finish with its end point at (0.5, 8, 2). Both pointers refer
// to objects in the given world, so that world must outlive this struct.
struct WinSetUp {
    explicit WinSetUp(test::PlayerWorld& w) {
        w.AddGame();
        p = w.AddPlayer({0, 10, 0});
        GameObject* finish = w.app.Create("Finish");
        zone = finish->AddComponent<WinCollider>();
        GameObject* end = w.app.Create("EndPoint", &finish->transform());
        end->transform().SetPosition({0.5f, 8.0f, 2.0f});
        zone->endPoint = end;
        // The hop added to the glide's height: nothing at the start, 1 halfway, nothing at the
        // end, so the character still finishes exactly on the end point.
        zone->easeCurve = AnimationCurve({{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 0, 0, 0}});
    }
    Player* p = nullptr;
    WinCollider* zone = nullptr;
};

TEST(WinZone, GlidesToTheEndPointInOneSecondAndCheers) {
    test::PlayerWorld w;
    WinSetUp s(w);
    Player* p = s.p;
    p->StartMoving();
    p->UpdateJumpComboCount(4);
    Vec3 start = p->transform().position();
    s.zone->OnTriggerEnter(BodyCollider(w));
    EXPECT_TRUE(s.zone->isGameEnded);
    EXPECT_TRUE(p->isDead);
    EXPECT_FALSE(p->isMove);
    for (auto& t : p->trails) EXPECT_FALSE(t->activeSelf());
    EXPECT_TRUE(p->rb->isKinematic);
    EXPECT_FALSE(p->rb->useGravity);
    w.app.RunFor(0.5f, 0.01f);
    Vec3 mid = p->transform().position();
    Vec3 d = Vec3(0.5f, 8.0f, 2.0f) - start;
    // The glide eases by out-quad, 1 - 0.5 * 0.5 = 0.75 at half time. From a start at 10 down to 8
    // that makes 10 - 1.5 + 1 = 9.5 with the hop.
    EXPECT_NEAR(mid.y, start.y + d.y * 0.75f + 1.0f, 0.1f)
        << "three quarters there, hop at its top";
    // Brings the total to 1.02 s, just past the one second glide, so the end position and the
    // Victory state can be checked.
    w.app.RunFor(0.52f, 0.01f);
    EXPECT_NEAR(glm::length(p->transform().position() - Vec3(0.5f, 8.0f, 2.0f)), 0.0f, 1e-3f);
    EXPECT_TRUE(p->animator->IsInState("Victory"));
    // Resting there: the kinematic body is left alone by gravity.
    w.app.RunFor(0.5f);
    EXPECT_NEAR(glm::length(p->transform().position() - Vec3(0.5f, 8.0f, 2.0f)), 0.0f, 1e-3f);
}

TEST(WinZone, NoWinWhenLimpStunnedOrNotRunning) {
    struct Case {
        bool moving, stunned, ragdoll;
    };
    // Each case breaks one condition alone: not started, stunned, or limp. The collider stays the
    // same, so the refusal comes from the character's state.
    for (Case c : {Case{false, false, false}, Case{true, true, false}, Case{true, false, true}}) {
        test::PlayerWorld w;
        WinSetUp s(w);
        if (c.moving) s.p->StartMoving();
        s.p->isFalling = c.stunned;
        if (c.ragdoll) s.p->TransitionToRagdoll(0, false);
        s.zone->OnTriggerEnter(BodyCollider(w));
        EXPECT_FALSE(s.zone->isGameEnded);
        EXPECT_FALSE(s.p->isDead);
    }
}

}  // namespace
