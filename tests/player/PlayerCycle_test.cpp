// Whole cycles in the physics world: the real character on real trampolines of a tower, through
// landings, rests on the spring and take-offs, and through a stun and the ragdoll's recovery.
#include <gtest/gtest.h>

#include "PlayerWorld.h"
#include "engine/anim/Animator.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/ProjectSettings.h"
#include "player/StunCollider.h"
#include "tower/Trampoline.h"
#include "tower/TrampolineMesh.h"

using namespace zel;
using test::kFrame;

namespace {

struct Cycle {
    test::PlayerWorld w;
    Tower* tower = nullptr;
    Trampoline* first = nullptr;
    Player* p = nullptr;
    float cloth = 0;

    // Two trampolines facing the camera, one under the other; the player, created first as the
    // level creates it, places itself above the upper one before its first frame.
    Cycle() {
        p = w.AddPlayer({0, 0, 0}, false);
        tower = w.AddTower("[[12, 180], [4, 180]]");
        w.app.Step(kFrame);
        first = tower ? tower->trampolines[0].get() : nullptr;
        if (first) cloth = first->body->transform().position().y;
    }
    // Steps until `done` holds or `seconds` pass; true when it held.
    template <class F>
    bool Until(F done, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
            if (done()) return true;
            w.app.Step(kFrame);
        }
        return done();
    }
    int SpringLayer() const { return first->trampolineMesh->springCollider->gameObject().layer(); }
};

TEST(PlayerCycle, LandsRestsTakesOffAtNineAndLandsAgain) {
    Cycle c;
    ASSERT_TRUE(c.p && c.first);
    Player* p = c.p;
    EXPECT_NEAR(p->transform().position().y, c.first->playerPos->transform().position().y + 1,
                1e-4f);
    EXPECT_EQ(p->currentTrampoline, c.first);
    const int voidLayer = c.w.app.world().settings().LayerIndex("Void");

    for (int landing = 1; landing <= 2; ++landing) {
        ASSERT_TRUE(c.Until([&] { return p->isJumping; }, 3.0f)) << "landing " << landing;
        EXPECT_EQ(p->currentTrampoline, c.first);
        EXPECT_EQ(p->jumpComboCount, 1) << "idle bounces visit the same trampoline";
        EXPECT_EQ(p->currentJumpVelocity, 9.0f);
        EXPECT_NE(c.SpringLayer(), voidLayer) << "the spring holds the character";
        EXPECT_TRUE(p->animator->IsInState("Land0") || p->animator->IsInTransition());
        // On the spring until the landing clip's take-off frame.
        float lowest = 1e9f, takeOff = -1;
        float landedAt = c.w.app.world().time.time;
        ASSERT_TRUE(c.Until(
            [&] {
                lowest = std::min(lowest, p->transform().position().y);
                if (p->rb->velocity().y == 9.0f) takeOff = c.w.app.world().time.time - landedAt;
                return takeOff >= 0;
            },
            1.0f))
            << "no take-off at 9 units per second after landing " << landing;
        EXPECT_GT(lowest, c.cloth - 0.6f) << "pressed into the spring, not through it";
        EXPECT_LT(lowest, c.cloth + 0.1f);
        EXPECT_GT(takeOff, 0.1f);
        EXPECT_LT(takeOff, 0.5f);
        c.w.app.RunFor(0.12f);
        EXPECT_FALSE(p->isJumping);
        EXPECT_EQ(c.SpringLayer(), voidLayer) << "released at take-off";
        EXPECT_GT(p->transform().position().y, c.cloth + 0.5f) << "on the way up";
    }
}

TEST(PlayerCycle, StunnedRagdollRecoversAtItsNextBounce) {
    Cycle c;
    ASSERT_TRUE(c.p && c.first);
    Player* p = c.p;
    const int voidLayer = c.w.app.world().settings().LayerIndex("Void");
    // First landing and take-off, then a stun near the top of the arc.
    ASSERT_TRUE(c.Until([&] { return p->isJumping; }, 3.0f));
    ASSERT_TRUE(c.Until([&] { return !p->isJumping && p->rb->velocity().y > 0; }, 2.0f));
    ASSERT_TRUE(c.Until([&] { return p->rb->velocity().y < 1.0f; }, 2.0f));
    auto* stun = dynamic_cast<StunCollider*>(c.first->trampolineMesh->stunCollider.get());
    ASSERT_TRUE(stun);
    stun->player = p;
    stun->HeadCollision(*c.w.Part("CharAnimation/BodyCollider"), true);
    ASSERT_TRUE(p->isRagdoll);
    EXPECT_TRUE(p->isFalling);
    EXPECT_EQ(p->jumpComboCount, 0);
    EXPECT_EQ(p->currentJumpVelocity, 8.0f);
    EXPECT_EQ(c.first->ringMeshRenderer->material()->color(), c.first->ringColorRed)
        << "the trampoline that stunned shows it";

    // It tumbles back onto the same trampoline, lands as a ragdoll and is launched.
    ASSERT_TRUE(c.Until([&] { return p->isJumping; }, 4.0f)) << "the ragdoll reached no jump zone";
    EXPECT_TRUE(p->isRagdoll);
    EXPECT_EQ(p->jumpComboCount, 1);
    ASSERT_TRUE(c.Until([&] { return !p->isRagdoll; }, 2.0f)) << "no recovery at the bounce";
    EXPECT_FALSE(p->isJumping);
    EXPECT_TRUE(p->blendPoses);
    EXPECT_GT(p->rb->velocity().y, 5.0f) << "the animated body carries the launch on";
    EXPECT_NE(c.SpringLayer(), voidLayer) << "the spring stays solid through the blend";
    c.w.app.RunFor(0.5f + kFrame);
    EXPECT_FALSE(p->blendPoses);
    EXPECT_EQ(p->blendAmount, 1.0f);
    EXPECT_EQ(c.SpringLayer(), voidLayer) << "released at the blend's end";
    // And the next landing is an ordinary one.
    ASSERT_TRUE(c.Until([&] { return p->isJumping; }, 4.0f));
    EXPECT_FALSE(p->isRagdoll);
    EXPECT_EQ(p->currentTrampoline, c.first);
}

}  // namespace
