// Joints: limits hold, linked parts do not push each other apart, springs pull back.
#include <gtest/gtest.h>

#include "PhysicsScene.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/ConeTwistJoint.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/SpringJoint.h"

using namespace zel;
using test::kStep;

namespace {

// A box hanging 1 unit below a pivot at the origin, kicked sideways.
Rigidbody* Pendulum(test::HeadlessApp& app) {
    GameObject* bob = test::MakeBox(app, "bob", {0, -1, 0}, {0.3f, 0.3f, 0.3f});
    auto* rb = bob->AddComponent<Rigidbody>();
    rb->angularDrag = 0;
    return rb;
}

float SwingDegrees(const Rigidbody* rb) {
    Vec3 p = rb->transform().position();
    return std::atan2(std::fabs(p.x), -p.y) * math::kRad2Deg;
}

}  // namespace

TEST(Joint, HingeLimitsTheSwingOnTheRightSide) {
    struct Case {
        bool limited;
        float push;      // sideways kick along x
        float maxSwing;  // degrees it may reach (upper bound) ...
        float minSwing;  // ... and must reach
    };
    // Limits -10..30 about +z: a turn by +angle swings the bob towards +x. A limit is seen from
    // the step after it is passed, so a stop overshoots by about a step of motion.
    for (Case c : {Case{false, -4, 180, 60}, Case{true, 4, 36, 25}, Case{true, -4, 16, 8}}) {
        SCOPED_TRACE(testing::Message() << "limited " << c.limited << " push " << c.push);
        test::HeadlessApp app;
        Rigidbody* rb = Pendulum(app);
        auto* hinge = rb->gameObject().AddComponent<HingeJoint>();
        hinge->anchor = {0, 1, 0};
        hinge->axis = {0, 0, 1};
        hinge->useLimits = c.limited;
        hinge->minAngle = -10;
        hinge->maxAngle = 30;
        rb->SetVelocity({c.push, 0, 0});
        float maxSwing = 0, maxPivotError = 0;
        for (int i = 0; i < 100; ++i) {
            app.Step(kStep);
            maxSwing = std::max(maxSwing, SwingDegrees(rb));
            Vec3 pivot = rb->transform().TransformPoint({0, 1, 0});
            maxPivotError = std::max(maxPivotError, glm::length(pivot));
        }
        EXPECT_LT(maxPivotError, 0.08f);
        EXPECT_LE(maxSwing, c.maxSwing);
        EXPECT_GE(maxSwing, c.minSwing);
    }
}

TEST(Joint, LinkedOverlappingPartsStayTogetherAndCalm) {
    test::HeadlessApp app;
    test::MakeBox(app, "floor", {0, -0.5f, 0}, {10, 1, 10});
    // Two capsules that overlap at the joint, like a thigh and a shin.
    GameObject* thigh = app.Create("thigh");
    thigh->transform().SetPosition({0, 3, 0});
    thigh->transform().SetEulerAngles({0, 0, 20});  // leaning, so it falls over
    auto* c1 = thigh->AddComponent<CapsuleCollider>();
    c1->radius = 0.15f;
    c1->height = 1.0f;
    auto* rbThigh = thigh->AddComponent<Rigidbody>();
    GameObject* shin = app.Create("shin", &thigh->transform());
    shin->transform().SetLocalPosition({0, -0.9f, 0});
    auto* c2 = shin->AddComponent<CapsuleCollider>();
    c2->radius = 0.15f;
    c2->height = 1.0f;
    auto* rbShin = shin->AddComponent<Rigidbody>();
    auto* joint = shin->AddComponent<ConeTwistJoint>();
    joint->connectedBody = rbThigh;
    joint->anchor = {0, 0.45f, 0};
    joint->axis = {0, 1, 0};
    app.Step(kStep, 5);
    // No contact response between the two: they fall together without a kick apart.
    EXPECT_LT(glm::length(rbShin->velocity() - rbThigh->velocity()), 0.5f);
    app.Step(kStep, 150);
    Vec3 a = thigh->transform().TransformPoint({0, -0.45f, 0});
    Vec3 b = shin->transform().TransformPoint({0, 0.45f, 0});
    EXPECT_LT(glm::length(a - b), 0.05f);
    EXPECT_LT(thigh->transform().position().y, 1.0f);  // lying on the floor
    EXPECT_LT(glm::length(rbShin->velocity()), 0.5f);
}

TEST(Joint, SpringPullsBackToRestAlongItsAxis) {
    test::HeadlessApp app;
    GameObject* pad = test::MakeBox(app, "pad", {2, 5, 0}, {1, 0.2f, 1});
    auto* rb = pad->AddComponent<Rigidbody>();
    rb->useGravity = false;
    auto* spring = pad->AddComponent<SpringJoint>();
    spring->spring = 200;
    spring->damper = 10;
    spring->minDistance = -0.5f;
    spring->maxDistance = 0.5f;
    rb->AddImpulse({3, -3, 0});  // sideways part is held by the joint
    float lowest = 5;
    for (int i = 0; i < 20; ++i) {
        app.Step(kStep);
        lowest = std::min(lowest, pad->transform().position().y);
    }
    EXPECT_LT(lowest, 4.9f);
    app.Step(kStep, 200);
    Vec3 p = pad->transform().position();
    EXPECT_NEAR(p.y, 5.0f, 0.005f);
    EXPECT_LT(glm::length(rb->velocity()), 0.01f);
    EXPECT_NEAR(p.x, 2.0f, 0.01f);
    EXPECT_NEAR(p.z, 0.0f, 0.01f);
}

TEST(Joint, RagdollSwitchesKeepTheCharactersVelocity) {
    test::HeadlessApp app;
    GameObject* root = app.Create("player");
    root->transform().SetPosition({0, 20, 0});
    auto* body = root->AddComponent<Rigidbody>();
    body->constraints = kFreezePositionX | kFreezePositionZ | kFreezeRotation;
    GameObject* anim = app.Create("anim", &root->transform());
    anim->AddComponent<CapsuleCollider>()->radius = 0.3f;
    // The ragdoll waits switched off; its joint takes its frames when first switched on.
    GameObject* rag = app.Create("ragdoll", &root->transform());
    rag->SetActive(false);
    GameObject* hipGo = app.Create("hip", &rag->transform());
    hipGo->AddComponent<CapsuleCollider>()->height = 0.8f;
    auto* hip = hipGo->AddComponent<Rigidbody>();
    GameObject* legGo = app.Create("leg", &hipGo->transform());
    legGo->transform().SetLocalPosition({0, -0.8f, 0});
    legGo->AddComponent<CapsuleCollider>()->height = 0.8f;
    auto* leg = legGo->AddComponent<Rigidbody>();
    auto* joint = legGo->AddComponent<ConeTwistJoint>();
    joint->connectedBody = hip;
    joint->anchor = {0, 0.4f, 0};
    joint->axis = {0, 1, 0};
    app.Step(kStep, 20);

    // To ragdoll: parts take the body's velocity, the body goes.
    Vec3 v = body->velocity();
    ASSERT_LT(v.y, -3.0f);
    hip->SetVelocity(v);
    leg->SetVelocity(v);
    app.scene().Destroy(body);
    anim->SetActive(false);
    rag->SetActive(true);
    app.Step(kStep);
    EXPECT_NEAR(hip->velocity().y, v.y - 9.81f * kStep, 1e-3f);
    EXPECT_NEAR(leg->velocity().y, v.y - 9.81f * kStep, 1e-3f);
    app.Step(kStep, 10);
    Vec3 a = hipGo->transform().TransformPoint({0, -0.4f, 0});
    Vec3 b = legGo->transform().TransformPoint({0, 0.4f, 0});
    EXPECT_LT(glm::length(a - b), 0.05f);

    // And back: a new body on the root, moving up as the hip did.
    float hipY = hip->velocity().y;
    rag->SetActive(false);
    anim->SetActive(true);
    auto* fresh = root->AddComponent<Rigidbody>();
    fresh->constraints = kFreezePositionX | kFreezePositionZ | kFreezeRotation;
    fresh->SetVelocity({0, -hipY, 0});
    float y0 = root->transform().position().y;
    app.Step(kStep);
    EXPECT_NEAR(fresh->velocity().y, -hipY - 9.81f * kStep, 1e-3f);
    EXPECT_GT(root->transform().position().y, y0);
}
