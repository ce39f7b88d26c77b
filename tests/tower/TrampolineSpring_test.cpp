// The trampoline's spring and cloth: the surface weight from the spring's height, the two spring
// states, the take-off kick, and the ragdoll take-off with its half-second lock.
#include <gtest/gtest.h>

#include "TowerTestWorld.h"
#include "engine/anim/Animator.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "player/JumpCollider.h"
#include "player/StunCollider.h"
#include "tower/SpringColliderCollision.h"
#include "tower/TrampolineMesh.h"

using namespace zel;

namespace {

// One trampoline of the game's template, free-standing (no tower), with an idle player.
struct Rig {
    test::TowerTestWorld w;
    Player* player = nullptr;
    Trampoline* trampoline = nullptr;
    TrampolineMesh* mesh = nullptr;
    // The player is created before the trampoline is instantiated, and no frame is stepped here,
    // so a test that never steps sees the template exactly as instantiation left it.
    Rig() {
        player = w.AddIdlePlayer();
        GameObject* go = Instantiate(w.app.world(), *w.TemplateFile("templates/Trampoline.json"));
        trampoline = go->GetComponent<Trampoline>();
        mesh = go->GetComponent<TrampolineMesh>();
    }
    Transform& Spring() { return mesh->springCollider->transform(); }
    // Reads blend shape 0, the only one these tests look at; 50 is the flat cloth, higher values
    // go with a lowered spring and lower ones with a raised spring.
    float Weight() { return mesh->trampolineSkinnedMeshRenderer->GetBlendShapeWeight(0); }
    int VoidLayer() { return w.app.world().settings().LayerIndex("Void"); }
};

}  // namespace

// The cases lie on one line: weight = 50 - 50 * h / c, where h is the height of the spring
// relative to the cloth's rest, plus 5 for a ragdoll. A spring lowered by c gives 100 and one
// lowered by 2c gives 150, so the weight must not be clamped to 0..100.
TEST(TrampolineSpring, SurfaceFollowsTheSpringUnclamped) {
    constexpr float c = TrampolineMesh::kC;
    // Exact comparison is intended: the constant has to be this float, and the next check shows
    // that it differs from 0.3375f. A rounded literal would pass a near comparison.
    EXPECT_EQ(c, 0.33749998f);
    EXPECT_LT(c, 0.3375f);
    EXPECT_EQ(TrampolineMesh::kC2, 2 * c);
    EXPECT_EQ(TrampolineMesh::kC2, 0.67499995f);
    struct Case {
        float springOffset;   // from its creation height
        float animatorAbove;  // the animator's object above the mesh's
        bool ragdoll;
        float weight;
    };
    for (Case k : {Case{0, 0, false, 50}, Case{0, 0, true, 55}, Case{-c, 0, false, 100},
                   Case{c, 0, false, 0}, Case{-2 * c, 0, false, 150}, Case{2 * c, 0, false, -50},
                   Case{0, c, false, 0}}) {
        SCOPED_TRACE(testing::Message()
                     << k.springOffset << " / " << k.animatorAbove << " / " << k.ragdoll);
        // Each case gets a fresh world, so a moved spring or reparented cloth cannot leak into the
        // next case.
        Rig r;
        r.player->isRagdoll = k.ragdoll;
        Vec3 s = r.Spring().localPosition();
        // No frame has run yet, so the spring's rest height must already be recorded when
        // instantiation returns.
        EXPECT_EQ(r.mesh->initialY, s.y);
        r.Spring().SetLocalPosition({s.x, r.mesh->initialY + k.springOffset, s.z});
        Transform& cloth = r.mesh->trampolineSkinnedMeshRenderer->transform();
        cloth.SetParent(&r.trampoline->body->transform());  // the rig may now move alone
        Transform& rig = r.trampoline->animator->transform();
        // With an offset of 0 the two objects share one local position. The last case raises only
        // the animator's object by c and expects 0, the same weight as raising the spring by c.
        rig.SetLocalPosition(cloth.localPosition() + Vec3(0, k.animatorAbove, 0));
        r.trampoline->animator->SetEnabled(false);
        // Called directly instead of through a frame, so physics cannot move the spring between
        // placing it and reading the weight.
        r.mesh->AdjustTrampolineMesh();
        EXPECT_NEAR(r.Weight(), k.weight, 1e-3f);
    }
}

// Holding (true) stops the spring, puts it on layer 0, enables the ring collider and switches the
// jump and stun objects off. Resting (false) reverses all of that except the velocity, which it
// leaves alone.
TEST(TrampolineSpring, TheSpringHoldsOrRests) {
    Rig r;
    Rigidbody* spring = r.mesh->springRigidbody.get();
    GameObject& jump = r.mesh->jumpCollider->gameObject();
    GameObject& stun = r.mesh->stunCollider->gameObject();
    // The template's own rest state.
    EXPECT_EQ(r.Spring().gameObject().layer(), r.VoidLayer());
    EXPECT_EQ(r.mesh->layer, r.VoidLayer());
    EXPECT_TRUE(jump.activeSelf() && stun.activeSelf());
    EXPECT_FALSE(r.mesh->ringCollider->enabled());

    // The second pass calls hold on a spring already held. It must still zero the new velocity, so
    // an early return for an unchanged state would break this.
    for (int i = 0; i < 2; ++i) {
        spring->SetVelocity({0, -3, 0});
        r.mesh->ToggleSpringColliderLayer(true);
        EXPECT_EQ(spring->velocity(), Vec3(0.0f)) << "stopped every time";
        EXPECT_EQ(r.Spring().gameObject().layer(), 0);
        EXPECT_EQ(r.mesh->layer, 0);
        EXPECT_FALSE(jump.activeSelf() || stun.activeSelf());
        EXPECT_TRUE(r.mesh->ringCollider->enabled());
    }
    spring->SetVelocity({0, 2, 0});
    r.mesh->ToggleSpringColliderLayer(false);
    EXPECT_EQ(spring->velocity(), Vec3(0, 2, 0)) << "released, not stopped";
    EXPECT_EQ(r.Spring().gameObject().layer(), r.VoidLayer());
    EXPECT_TRUE(jump.activeSelf() && stun.activeSelf());
    EXPECT_FALSE(r.mesh->ringCollider->enabled());
}

TEST(TrampolineSpring, TakeOffKicksTheSpringUp) {
    Rig r;
    r.w.app.Step(0.02f);
    Rigidbody* spring = r.mesh->springRigidbody.get();
    // Clears whatever speed the first step gave the spring, so the rise measured below comes from
    // the kick alone.
    spring->SetVelocity(Vec3(0.0f));
    r.mesh->PushSpringColliderUp();
    float highest = r.mesh->initialY;
    // Samples the peak over 25 steps of 0.02 s, half a second, because the spring may already be
    // falling again when the loop ends.
    for (int i = 0; i < 25; ++i) {
        r.w.app.Step(0.02f);
        highest = std::max(highest, r.Spring().localPosition().y);
    }
    // The kick throws it up; the cloth bulges with it (below 50).
    EXPECT_GT(highest, r.mesh->initialY + 0.1f);
    r.w.app.RunFor(3.0f, 0.02f);
    EXPECT_NEAR(r.Spring().localPosition().y, r.mesh->initialY, 0.02f) << "it springs back";
    // The two tolerances agree: a height error of 0.02 shifts the weight by about 50 * 0.02 /
    // 0.3375, or 2.96.
    EXPECT_NEAR(r.Weight(), 50, 3);
}

// A take-off needs four things together: a collider tagged as the player's, a ragdoll, a jump in
// progress and an active lock. The first three touches each lack exactly one of them and must
// leave the lock alone.
TEST(TrampolineSpring, ARagdollOnTheLoadedSpringTakesOffOncePerHalfSecond) {
    Rig r;
    auto* lock = r.mesh->springCollider->GetComponent<SpringColliderCollision>();
    ASSERT_TRUE(lock);
    EXPECT_TRUE(lock->isActive);
    GameObject* limb = r.w.app.Create("UpperArm.L");
    limb->tag = "Player";
    auto* limbCollider = limb->AddComponent<SphereCollider>();
    GameObject* crate = r.w.app.Create("Crate");
    auto* crateCollider = crate->AddComponent<SphereCollider>();
    // Builds the contact by hand and passes it straight to the handler, so the test decides when a
    // touch happens and needs no bodies to meet.
    auto touch = [&](Collider* other) {
        Collision c;
        c.collider = other;
        c.gameObject = &other->gameObject();
        c.transform = &other->transform();
        lock->OnCollisionEnter(c);
    };
    r.player->isJumping = true;
    r.player->isRagdoll = false;
    touch(limbCollider);
    EXPECT_TRUE(lock->isActive) << "an animated player takes off by its animation";
    r.player->isRagdoll = true;
    touch(crateCollider);
    EXPECT_TRUE(lock->isActive) << "only the player's parts count";
    r.player->isJumping = false;
    touch(limbCollider);
    EXPECT_TRUE(lock->isActive) << "no landing, no take-off";

    r.player->isJumping = true;
    touch(limbCollider);
    EXPECT_FALSE(lock->isActive);
    r.w.app.RunFor(0.3f);
    // This touch comes 0.3 s into the lock. If it restarted the half second, the lock would still
    // be closed at 0.6 s, where the check below expects it open.
    touch(limbCollider);
    EXPECT_FALSE(lock->isActive);
    EXPECT_TRUE(lock->IsInvoking("ToggleIsActive")) << "still the first lock";
    r.w.app.RunFor(0.3f);
    EXPECT_TRUE(lock->isActive) << "half a second after the take-off";
    // The first take-off's routine has ended that landing meanwhile; a new one is under way.
    r.player->isJumping = true;
    // Both flags have to be set again, since the routine of the first take-off cleared them and a
    // touch without them is ignored.
    r.player->isRagdoll = true;
    touch(limbCollider);
    EXPECT_FALSE(lock->isActive) << "a second take-off";
}

// A limp landing whose body never touches the spring (it came to rest on the ring beside it)
// still takes off, at the deadline; one touched in time takes off at the touch, once.
TEST(TrampolineSpring, ALimpLandingTakesOffAtTheDeadlineWithoutATouch) {
    for (bool touched : {false, true}) {
        SCOPED_TRACE(touched ? "touched" : "never touched");
        Rig r;
        auto* lock = r.mesh->springCollider->GetComponent<SpringColliderCollision>();
        GameObject* hips = r.w.app.Create("Hips");
        hips->tag = "Player";
        auto* collider = hips->AddComponent<SphereCollider>();
        Player* p = r.player;
        p->isRagdoll = true;
        p->rb->transform().SetPosition(r.trampoline->body->transform().position() +
                                       Vec3(0, 0.3f, 0));
        p->previousPosition = p->rb->transform().position();
        // Entering the jump trigger by hand starts the landing; the spring itself has not been
        // touched at this point.
        r.mesh->jumpCollider->OnTriggerEnter(*collider);
        ASSERT_TRUE(p->isJumping) << "the limp landing begins";
        if (touched) {
            r.w.app.RunFor(0.1f);
            Collision c;
            c.collider = collider;
            c.gameObject = hips;
            c.transform = &hips->transform();
            lock->OnCollisionEnter(c);
            EXPECT_FALSE(lock->isActive);
            // The routine ends the landing 0.45 s after the touch, before the deadline could.
            r.w.app.RunFor(0.5f);
            EXPECT_FALSE(p->isJumping);
            EXPECT_FALSE(p->isRagdoll);
            continue;
        }
        // Stops 0.05 s short of the deadline, and the next run of 0.1 s ends 0.05 s past it, so
        // the take-off is pinned to that window.
        r.w.app.RunFor(SpringColliderCollision::kTakeOffDeadline - 0.05f);
        EXPECT_TRUE(p->isJumping);
        EXPECT_TRUE(lock->isActive) << "no take-off before the deadline";
        r.w.app.RunFor(0.1f);
        EXPECT_FALSE(lock->isActive) << "the take-off started at the deadline";
        // The landing ends 0.45 s after take-off, so half a second more is enough to see both
        // flags cleared.
        r.w.app.RunFor(0.5f);
        EXPECT_FALSE(p->isJumping) << "the landing ended";
        EXPECT_FALSE(p->isRagdoll) << "and the character stands again";
    }
}
