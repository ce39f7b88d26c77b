// The trail demo driver over 10 s of game time: every follower where the leader's formula puts
// it, by time and by distance along the path.
#include "trail/TestFollowEnTrail.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/platform/SceneManager.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneLoader.h"
#include "support/HeadlessApp.h"

using namespace zel;

namespace {

glm::dvec3 Leader(double t) {
    return {10.0 * std::sin(t), 3.0 * std::cos(t), 0.0};
}

// The point `lag` units back along the leader's curve from time t, walked in fine steps.
glm::dvec3 BackAlongPath(double t, double lag) {
    const double h = 1e-4;
    glm::dvec3 p = Leader(t);
    double walked = 0;
    for (;;) {
        glm::dvec3 q = Leader(t - h);
        double seg = glm::distance(p, q);
        if (walked + seg >= lag) return p + (q - p) * ((lag - walked) / seg);
        walked += seg;
        p = q;
        t -= h;
    }
}

void ExpectNear(const Vec3& got, const glm::dvec3& want, double eps) {
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
    EXPECT_NEAR(got.z, want.z, eps);
}

}  // namespace

TEST(TestFollowEnTrail, TenSecondsOfTheDemoFollowTheLeadersFormula) {
    test::HeadlessApp app;
    auto* driver = app.Create("driver")->AddComponent<TestFollowEnTrail>();
    app.Step(1.0f / 60.0f);
    ASSERT_TRUE(driver->leader && driver->fet);
    EXPECT_EQ(driver->fet->gameObject().name,
              "FollowEnTrail.Create(" + driver->leader->name + ");");
    const auto& clients = driver->fet->clients;
    ASSERT_EQ(clients.size(), 6u);
    for (int i = 1; i <= 3; ++i) {
        const FollowClient& cube = clients[2 * (i - 1)];
        const FollowClient& capsule = clients[2 * (i - 1) + 1];
        EXPECT_EQ(cube.followType, FollowType::TIME);
        EXPECT_FLOAT_EQ(cube.entrail, static_cast<float>(i));
        EXPECT_EQ(capsule.followType, FollowType::DISTANCE);
        EXPECT_FLOAT_EQ(capsule.entrail, 5.0f * static_cast<float>(i));
        Vec3 s = capsule.client->transform().localScale();
        EXPECT_FLOAT_EQ(s.x, 1.0f);
        EXPECT_FLOAT_EQ(s.y, 0.6f);
        EXPECT_FLOAT_EQ(s.z, 1.0f);
    }

    // Until a follower's lag is covered it waits where it was put: the leader's spot when the
    // driver started, the origin.
    app.Step(1.0f / 60.0f, 29);
    ExpectNear(clients[4].client->transform().position(), {0, 0, 0}, 1e-6);

    for (float until : {4.0f, 7.0f, 10.0f}) {
        while (app.world().time.time < until - 1e-4f) app.Step(1.0f / 60.0f);
        double t = app.world().time.time;
        SCOPED_TRACE(t);
        ExpectNear(driver->leader->transform().position(), Leader(t), 1e-4);
        for (int i = 1; i <= 3; ++i) {
            // Samples are 1/60 s apart: chords of the ellipse stray well under 1e-3 from it.
            ExpectNear(clients[2 * (i - 1)].client->transform().position(), Leader(t - i), 2e-3);
            ExpectNear(clients[2 * (i - 1) + 1].client->transform().position(),
                       BackAlongPath(t, 5.0 * i), 1e-2);
        }
    }
    EXPECT_NEAR(app.world().time.time, 10.0f, 1e-3f);
}

TEST(TestFollowEnTrail, DemoSceneLoadsAndRuns) {
    test::HeadlessApp app;
    std::string error;
    ASSERT_TRUE(SceneManager::LoadProjectSettings(app.world(), error)) << error;
    ASSERT_TRUE(SceneLoader::LoadScene(app.world(), "scenes/trail.json", error)) << error;
    auto* driver = app.scene().FindObjectOfType<TestFollowEnTrail>();
    ASSERT_NE(driver, nullptr);
    app.RunFor(4.0f);
    ASSERT_NE(app.scene().Find("FollowEnTrail.Create(Sphere);"), nullptr);
    EXPECT_NE(app.scene().FindObjectOfType<Camera>(), nullptr);
    EXPECT_NE(app.scene().FindObjectOfType<Light>(), nullptr);
    // The shapes are the renderer's built-in primitives.
    EXPECT_NE(driver->leader->GetComponent<MeshRenderer>(), nullptr);
    EXPECT_NE(driver->fet->clients[1].client->GetComponent<MeshFilter>(), nullptr);
    double t = app.world().time.time;
    ExpectNear(driver->fet->clients[0].client->transform().position(), Leader(t - 1), 2e-3);
}
