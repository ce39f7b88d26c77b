// Rigid-body motion: gravity, freezes, drag, kinematic and run-time bodies, interpolation and
// repeatability.
#include <btBulletDynamicsCommon.h>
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
    Vec3 now = rb->position();
    EXPECT_NEAR(rb->InterpolatedPose(1).position.x, now.x, 1e-6f);
    EXPECT_NEAR(rb->InterpolatedPose(0).position.x, now.x - kStep, 1e-5f);
    EXPECT_NEAR(rb->InterpolatedPose(0.5f).position.x, now.x - kStep * 0.5f, 1e-5f);
    // Between steps the transform, and so a child, shows the drawn pose; the body keeps the
    // stepped one.
    GameObject* child = app.Create("child", &rb->transform());
    child->transform().SetLocalPosition({0, 1, 0});
    auto& physics = app.world().Module<PhysicsWorld>();
    app.Step(0.01f);  // half a step: the frame lies between two physics states
    float alpha = physics.InterpolationAlpha();
    EXPECT_NEAR(alpha, 0.5f, 1e-3f);
    Vec3 drawn = child->transform().position();
    EXPECT_NEAR(drawn.x, rb->InterpolatedPose(alpha).position.x, 1e-5f);
    EXPECT_NEAR(drawn.y, 11.0f, 1e-5f);
    EXPECT_NEAR(rb->transform().position().x, rb->position().x - kStep * 0.5f, 1e-5f);
}

namespace {

// Follows its target in LateUpdate, as a camera rig does, and records where it went.
struct Follower : Component {
    Transform* target = nullptr;
    std::vector<float> xs;
    void LateUpdate() override {
        transform().SetPosition(target->position() + Vec3(0, 2, -6));
        xs.push_back(transform().position().x);
    }
};

// Reads its object's transform where physics runs.
struct FixedReader : Component {
    Rigidbody* body = nullptr;
    int mismatches = 0;
    void FixedUpdate() override {
        if (transform().position() != body->position()) ++mismatches;
    }
};

struct Glide {
    std::vector<float> cameraX;
    Vec3 stepped;
    int fixedMismatches = 0;
};

// A body gliding at 3 units/s, 50 Hz physics and 60 Hz frames, a camera following it.
Glide RunGlide(bool interpolate, float frameTime = 1.0f / 60.0f) {
    test::HeadlessApp app;
    Rigidbody* rb = test::MakeBall(app, "ball", {0, 10, 0});
    rb->useGravity = false;
    rb->interpolation =
        interpolate ? RigidbodyInterpolation::Interpolate : RigidbodyInterpolation::None;
    rb->SetVelocity({3, 0, 0});
    auto* reader = rb->gameObject().AddComponent<FixedReader>();
    reader->body = rb;
    auto* cam = app.Create("camera")->AddComponent<Follower>();
    cam->target = &rb->transform();
    app.Step(frameTime, 90);
    return {cam->xs, rb->position(), reader->mismatches};
}

}  // namespace

TEST(Rigidbody, CameraFollowingAnInterpolatedBodyMovesSmoothly) {
    Glide smooth = RunGlide(true);
    const float expected = 3.0f / 60.0f;
    ASSERT_GT(smooth.cameraX.size(), 80u);
    for (size_t i = 5; i < smooth.cameraX.size(); ++i) {
        float d = smooth.cameraX[i] - smooth.cameraX[i - 1];
        SCOPED_TRACE(i);
        EXPECT_GT(d, 0.0f);  // no back-steps, no stalls on frames without a step
        EXPECT_NEAR(d, expected, expected * 0.05f);
    }
    // Physics read the stepped pose and ran exactly as without interpolation.
    EXPECT_EQ(smooth.fixedMismatches, 0);
    Glide stepped = RunGlide(false);
    EXPECT_EQ(std::memcmp(&smooth.stepped, &stepped.stepped, sizeof(Vec3)), 0);
    // Long frames (several steps each) stay smooth too.
    Glide slow = RunGlide(true, 0.045f);
    for (size_t i = 5; i < slow.cameraX.size(); ++i)
        EXPECT_NEAR(slow.cameraX[i] - slow.cameraX[i - 1], 3.0f * 0.045f, 1e-3f);
}

namespace {
// Drives a kinematic body along x with MovePosition at every step, as a moving platform does.
struct Mover : Component {
    Rigidbody* body = nullptr;
    void FixedUpdate() override {
        body->MovePosition(body->position() + Vec3(3.0f * world().time.deltaTime, 0, 0));
    }
};
}  // namespace

TEST(Rigidbody, KinematicBodyMovedByMovePositionIsDrawnSmoothly) {
    test::HeadlessApp app;
    GameObject* go = test::MakeBox(app, "platform", {0, 0, 0}, Vec3(1));
    auto* rb = go->AddComponent<Rigidbody>();
    rb->isKinematic = true;
    rb->interpolation = RigidbodyInterpolation::Interpolate;
    go->AddComponent<Mover>()->body = rb;
    app.Step(1.0f / 60.0f, 5);
    float last = go->transform().position().x;
    for (int i = 0; i < 30; ++i) {
        app.Step(1.0f / 60.0f);
        float x = go->transform().position().x;
        EXPECT_NEAR(x - last, 3.0f / 60.0f, 0.05f * 3.0f / 60.0f) << "frame " << i;
        last = x;
    }
}

TEST(Rigidbody, InterpolatedBodyMovedByTheGameIsTeleported) {
    test::HeadlessApp app;
    Rigidbody* rb = test::MakeBall(app, "ball", {0, 10, 0});
    rb->useGravity = false;
    rb->interpolation = RigidbodyInterpolation::Interpolate;
    rb->SetVelocity({3, 0, 0});
    app.Step(1.0f / 60.0f, 7);
    rb->transform().SetPosition({50, 10, 0});  // as a respawn would, between frames
    app.Step(1.0f / 60.0f, 3);
    EXPECT_NEAR(rb->position().x, 50.0f, 0.2f);
    EXPECT_NEAR(rb->transform().position().x, 50.0f, 0.2f);
    EXPECT_NEAR(rb->velocity().x, 3.0f, 1e-4f);
}

namespace {

// A small pile under a turning parent's trigger; every position after 500 steps. With
// `queries`, ray casts run between the steps, also just after objects were added or moved.
std::vector<float> RunPile(bool queries = false) {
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
    auto cast = [&] {
        if (!queries) return;
        RaycastHit hit;
        for (int k = 0; k < 4; ++k)
            Physics::Raycast(app.world(), {k - 1.5f, 12, 0.3f}, {0, -1, 0}, hit);
        Physics::Raycast(app.world(), {-10, 1, 0}, {1, 0, 0}, hit);
    };
    for (int i = 0; i < 500; ++i) {
        cast();
        spinner->transform().Rotate({0, 2, 0});
        cast();
        if (i == 100) {
            // A body made of two colliders, added one after the other with a query between.
            GameObject* late = test::MakeBox(app, "late", {0, 8, 0}, Vec3(0.5f));
            bodies.push_back(late->AddComponent<Rigidbody>());
            cast();
            test::MakeBox(app, "arm", {0.5f, 0, 0}, Vec3(0.3f), false, &late->transform());
            bodies[0]->transform().Translate({0, 0.01f, 0});
            cast();
        }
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

TEST(Rigidbody, RayCastsBetweenStepsChangeNothing) {
    std::vector<float> plain = RunPile(false);
    std::vector<float> queried = RunPile(true);
    ASSERT_EQ(plain.size(), queried.size());
    EXPECT_EQ(std::memcmp(plain.data(), queried.data(), plain.size() * sizeof(float)), 0);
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

// Continuous collision leaves predictive contacts between steps; bodies switched off or destroyed
// together (a ragdoll) must take them along, or tearing down the second reads the first, already
// freed, through them (the sanitizer build stops there).
TEST(Rigidbody, BodiesLeavingTogetherLeaveNoContactsBehind) {
    for (bool destroy : {false, true}) {
        test::HeadlessApp app;
        GameObject* pair = app.Create("pair");
        for (int i = 0; i < 2; ++i) {
            Rigidbody* b = test::MakeBall(app, "ball", {0, 1.2f * static_cast<float>(i), 0}, 0.5f);
            b->transform().SetParent(&pair->transform());
            b->useGravity = false;
            b->collisionDetectionMode = CollisionDetectionMode::Continuous;
            b->SetVelocity({0, i ? -40.0f : 40.0f, 0});
        }
        app.Step(test::kStep);
        btDiscreteDynamicsWorld& bullet = app.world().Module<PhysicsWorld>().bullet();
        ASSERT_GT(bullet.getDispatcher()->getNumManifolds(), 0) << "the fast pair met";
        if (destroy)
            app.scene().Destroy(pair);
        else
            pair->SetActive(false);
        app.Step(test::kStep);
        EXPECT_EQ(bullet.getNumCollisionObjects(), 0);
        EXPECT_EQ(bullet.getDispatcher()->getNumManifolds(), 0)
            << (destroy ? "destroyed" : "switched off");
    }
}
