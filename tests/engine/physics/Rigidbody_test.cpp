// Rigid-body motion: gravity, freezes, drag, kinematic and run-time bodies, interpolation and
// repeatability.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "PhysicsScene.h"
#include "engine/core/Log.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"

using namespace zel;
using test::kStep;

TEST(Rigidbody, FallFromRestMatchesGravityTimesTime) {
    test::HeadlessApp app;
    Rigidbody* rb = test::MakeBall(app, "ball", {0, 100, 0});
    app.Step(kStep, 50);
    EXPECT_EQ(app.world().Module<PhysicsWorld>().stepCount(), 50);
    EXPECT_NEAR(rb->velocity().y, -9.81f, 9.81f * 0.01f);
    // The transform holds the physics state.
    EXPECT_FLOAT_EQ(rb->transform().position().y, rb->position().y);
    EXPECT_LT(rb->transform().position().y, 100 - 4.5f);
}

TEST(Rigidbody, FrozenAxesStayExactWhenHitFromTheSide) {
    test::HeadlessApp app;
    Rigidbody* target = test::MakeBall(app, "target", {0.25f, 10, -0.5f});
    target->transform().SetRotation(math::Euler(10, 30, 0));
    target->constraints = kFreezePositionX | kFreezePositionZ | kFreezeRotation;
    Vec3 p0 = target->transform().position();
    Quat r0 = target->transform().rotation();
    Rigidbody* striker = test::MakeBall(app, "striker", {-4, 10.3f, -0.6f});
    striker->SetVelocity({20, 0, 0});
    auto* log = target->gameObject().AddComponent<test::ContactLog>();
    app.Step(kStep, 40);
    ASSERT_GE(log->collisions, 1);
    Vec3 p = target->transform().position();
    Quat r = target->transform().rotation();
    EXPECT_EQ(p.x, p0.x);
    EXPECT_EQ(p.z, p0.z);
    EXPECT_EQ(r.x, r0.x);
    EXPECT_EQ(r.y, r0.y);
    EXPECT_EQ(r.z, r0.z);
    EXPECT_EQ(r.w, r0.w);
    EXPECT_LT(p.y, p0.y);  // the free axis still falls
    // Written velocities respect the freezes too.
    target->SetVelocity({5, 1, 5});
    EXPECT_EQ(target->velocity(), Vec3(0, 1, 0));
}

TEST(Rigidbody, DragScalesVelocityEveryStep) {
    struct Case {
        float drag;
        bool gravity;
    };
    for (Case c : {Case{1, false}, Case{1, true}, Case{60, false}}) {
        SCOPED_TRACE(testing::Message() << "drag " << c.drag << " gravity " << c.gravity);
        test::HeadlessApp app;
        Rigidbody* rb = test::MakeBall(app, "ball", {0, 100, 0});
        rb->drag = c.drag;
        rb->useGravity = c.gravity;
        rb->SetVelocity({10, 0, 0});
        Vec3 v(10, 0, 0);
        for (int i = 0; i < 20; ++i) {
            app.Step(kStep);
            v *= std::max(0.0f, 1.0f - c.drag * kStep);
            if (c.gravity) v.y += -9.81f * kStep;
        }
        EXPECT_NEAR(rb->velocity().x, v.x, 1e-4f);
        EXPECT_NEAR(rb->velocity().y, v.y, 1e-4f);
    }
}

TEST(Rigidbody, KinematicBodyFollowsItsTransformAndIgnoresGravity) {
    test::HeadlessApp app;
    Rigidbody* rb = test::MakeBall(app, "k", {0, 5, 0});
    rb->isKinematic = true;
    app.Step(kStep, 10);
    EXPECT_EQ(rb->transform().position(), Vec3(0, 5, 0));
    // Switching at run time takes effect at the next step; a moved kinematic pushes others.
    Rigidbody* ball = test::MakeBall(app, "ball", {3, 0.5f, 0});
    ball->useGravity = false;
    for (int i = 0; i < 40; ++i) {
        rb->MovePosition({i * 0.1f, 0.5f, 0});
        app.Step(kStep);
    }
    EXPECT_NEAR(rb->transform().position().x, 3.9f, 1e-5f);
    EXPECT_GT(ball->transform().position().x, 3.9f);
    rb->isKinematic = false;
    app.Step(kStep, 10);
    EXPECT_LT(rb->transform().position().y, 0.5f);
}

TEST(Rigidbody, AddedAtRunTimeFallsAndDestroyedLeavesStaticCollider) {
    test::HeadlessApp app;
    GameObject* go = test::MakeBox(app, "crate", {0, 5, 0}, Vec3(1));
    app.Step(kStep, 5);
    EXPECT_EQ(go->transform().position().y, 5.0f);  // static until it gets a body
    auto* rb = go->AddComponent<Rigidbody>();
    EXPECT_TRUE(rb->useGravity);
    EXPECT_FALSE(rb->isKinematic);
    rb->AddImpulse({0, 0, 2});
    app.Step(kStep, 5);
    EXPECT_LT(go->transform().position().y, 5.0f);
    EXPECT_NEAR(rb->velocity().z, 2.0f, 1e-4f);
    EXPECT_EQ(go->GetComponent<BoxCollider>()->attachedRigidbody(), rb);
    app.scene().Destroy(rb);
    app.Step(kStep);
    float y = go->transform().position().y;
    app.Step(kStep, 5);
    EXPECT_EQ(go->transform().position().y, y);
    EXPECT_EQ(go->GetComponent<BoxCollider>()->attachedRigidbody(), nullptr);
}

TEST(Rigidbody, SwitchedOffBodyKeepsItsVelocityForWhenItComesBack) {
    test::HeadlessApp app;
    Rigidbody* rb = test::MakeBall(app, "ball", {0, 50, 0});
    rb->useGravity = false;
    rb->gameObject().SetActive(false);
    rb->SetVelocity({0, 3, 0});  // set while switched off, as a ragdoll's parts are
    app.Step(kStep, 3);
    EXPECT_EQ(rb->transform().position().y, 50.0f);
    rb->gameObject().SetActive(true);
    app.Step(kStep, 10);
    EXPECT_NEAR(rb->transform().position().y, 50.0f + 3 * 10 * kStep, 1e-3f);
}

TEST(Rigidbody, InterpolationBlendsTheLastTwoStates) {
    test::HeadlessApp app;
    Rigidbody* rb = test::MakeBall(app, "ball", {0, 10, 0});
    rb->useGravity = false;
    rb->interpolation = RigidbodyInterpolation::Interpolate;
    rb->SetVelocity({1, 0, 0});
    app.Step(kStep, 5);
    Vec3 now = rb->transform().position();
    EXPECT_NEAR(rb->InterpolatedPose(1).position.x, now.x, 1e-6f);
    EXPECT_NEAR(rb->InterpolatedPose(0).position.x, now.x - kStep, 1e-5f);
    EXPECT_NEAR(rb->InterpolatedPose(0.5f).position.x, now.x - kStep * 0.5f, 1e-5f);
    // A child drawn with its body's interpolation moves by the same offset.
    GameObject* child = app.Create("child", &rb->transform());
    child->transform().SetLocalPosition({0, 1, 0});
    auto& physics = app.world().Module<PhysicsWorld>();
    app.Step(0.01f);  // half a step: the frame lies between two physics states
    float alpha = physics.InterpolationAlpha();
    EXPECT_NEAR(alpha, 0.5f, 1e-3f);
    Vec3 drawn = Vec3(physics.RenderMatrix(child->transform())[3]);
    EXPECT_NEAR(drawn.x, rb->InterpolatedPose(alpha).position.x, 1e-5f);
    EXPECT_NEAR(drawn.y, 11.0f, 1e-5f);
}

namespace {

// A small pile under a turning parent's trigger and a jointed pair; every position after 500 steps.
std::vector<float> RunPile() {
    test::HeadlessApp app;
    test::MakeBox(app, "floor", {0, -0.5f, 0}, {20, 1, 20});
    GameObject* spinner = app.Create("spinner");
    test::MakeBox(app, "zone", {3, 1, 0}, {1, 1, 1}, true, &spinner->transform());
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < 12; ++i) {
        // Boxes, so the pile settles rather than rolling off the floor.
        GameObject* go =
            test::MakeBox(app, "b" + std::to_string(i),
                          {(i % 3) * 0.7f - 0.7f, 1 + i * 0.9f, (i % 4) * 0.3f}, Vec3(0.6f));
        go->transform().SetLocalEulerAngles({i * 7.0f, i * 13.0f, 0});
        auto* rb = go->AddComponent<Rigidbody>();
        bodies.push_back(rb);
    }
    for (int i = 0; i < 500; ++i) {
        spinner->transform().Rotate({0, 2, 0});
        app.Step(kStep);
    }
    std::vector<float> out;
    for (Rigidbody* rb : bodies) {
        Vec3 p = rb->transform().position();
        Quat q = rb->transform().rotation();
        out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
    return out;
}

}  // namespace

TEST(Rigidbody, SameSceneInFreshWorldsIsBitIdentical) {
    std::vector<float> a = RunPile();
    std::vector<float> b = RunPile();
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
    // The pile really moved and settled on the floor.
    for (size_t i = 0; i < a.size(); i += 7) EXPECT_GT(a[i + 1], 0.0f);
}

TEST(Rigidbody, BrokenValuesAreRefusedAndTheSimulationGoesOn) {
    LogCapture log;
    test::HeadlessApp app;
    test::MakeBox(app, "flat", {0, 0, 0}, {4, 0, 4});  // zero thickness still holds
    Rigidbody* ball = test::MakeBall(app, "ball", {0, 1, 0}, 0.5f);
    Rigidbody* other = test::MakeBall(app, "other", {5, 1, 0}, 0.5f);
    const float nan = std::nanf("");
    ball->SetVelocity({nan, 0, 0});
    ball->AddForce({0, std::numeric_limits<float>::infinity(), 0});
    EXPECT_TRUE(log.Contains("non-finite velocity for the body on 'ball'", LogLevel::Error));
    other->transform().SetPosition({nan, 1, 0});  // what a division by zero leaves behind
    app.Step(kStep, 100);
    EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.05f);
    RaycastHit hit;
    EXPECT_TRUE(Physics::Raycast(app.world(), {0, 5, 0}, {0, -1, 0}, hit));
}
