// Particle systems and trails: emission, lifetimes, stopping with children, trail points, and
// both drawn on the offscreen context.
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"

using namespace zel;
using namespace zel::test;

namespace {

// Particles and trails are set up, time is moved on by hand with Step or RunFor, and the outcome
// is read as counts, positions and speeds or, in the GpuEffects tests, as pixels of the fixture's
// target. MakeSystem keeps counts predictable: nothing plays on its own, a play gives a burst of
// 10 with no rate behind it, and the seed is fixed. The object it returns is still being built, so
// a test can hang children on it and then calls FinishBuild on the root before playing.
ParticleSystem* MakeSystem(HeadlessApp& app, const char* name, Transform* parent = nullptr) {
    GameObject* go = app.scene().CreateForBuild(name, parent);
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->playOnAwake = false;
    ps->burstCount = 10;
    ps->emissionRate = 0;
    ps->startLifetime = 0.5f;
    ps->randomSeed = 7;
    return ps;
}

// Emission rates far beyond what the system holds fill its free places and owe nothing more;
// negative ones emit nothing, however long they run.
TEST(ParticleSystems, ExtremeEmissionRatesStayWithinTheSystem) {
    struct Case {
        float rate;
        int count;
    };
    // Half a second at 2e11 asks for 1e11 particles, more than a 32-bit int can count, and 3.4e38
    // is just below the largest float, so the limit has to hold before such a number becomes an
    // int.
    for (Case k : {Case{2e11f, 32}, Case{3.4e38f, 32}, Case{-3.4e38f, 0}, Case{-1, 0}}) {
        SCOPED_TRACE(k.rate);
        HeadlessApp app;
        ParticleSystem* ps = MakeSystem(app, "Fountain");
        ps->burstCount = 0;
        ps->maxParticles = 32;
        ps->startLifetime = 100;
        ps->emissionRate = k.rate;
        app.scene().FinishBuild(ps->gameObject());
        ps->Play();
        app.RunFor(0.5f);
        EXPECT_EQ(ps->particleCount(), k.count);
    }
}

TEST(ParticleSystems, PlayStopWithChildrenAndClear) {
    HeadlessApp app;
    ParticleSystem* parent = MakeSystem(app, "Stun");
    ParticleSystem* child = MakeSystem(app, "Stars", &parent->transform());
    app.scene().FinishBuild(parent->gameObject());
    EXPECT_FALSE(parent->isPlaying());

    parent->Play();
    EXPECT_TRUE(child->isPlaying()) << "play reaches children";
    // No step has run yet: Play itself emits the burst.
    EXPECT_EQ(parent->particleCount(), 10);
    EXPECT_EQ(child->particleCount(), 10);

    // Stopping without clearing lets the particles live out their lifetime.
    parent->Stop(true, ParticleStopBehavior::StopEmitting);
    EXPECT_FALSE(child->isEmitting());
    EXPECT_EQ(child->particleCount(), 10);
    // Longer than the 0.5 s lifetime from MakeSystem, and with emission stopped nothing replaces
    // the dead.
    app.RunFor(0.6f);
    EXPECT_EQ(child->particleCount(), 0);
    EXPECT_FALSE(child->isPlaying());

    parent->Play();
    parent->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(parent->particleCount(), 0);
    EXPECT_EQ(child->particleCount(), 0);
    EXPECT_FALSE(parent->isPlaying());

    // A new Play bursts again in both systems, which gives the child the 10 particles it must
    // keep.
    parent->Play();
    parent->Clear(false);
    EXPECT_EQ(parent->particleCount(), 0);
    EXPECT_EQ(child->particleCount(), 10) << "clear without children leaves them";
}

TEST(ParticleSystems, EmitAtTheirRateAndFallWithGravity) {
    HeadlessApp app;
    ParticleSystem* ps = MakeSystem(app, "Fountain");
    app.scene().FinishBuild(ps->gameObject());
    ps->burstCount = 0;
    ps->emissionRate = 30;
    ps->startLifetime = 10;
    ps->startSpeed = 0;
    ps->gravityModifier = 1;
    ps->duration = 100;
    ps->Play();
    // Ten steps at 30 per second give 3 each; the tolerance of 1 allows for a fraction left over
    // by rounding.
    app.Step(0.1f, 10);  // one second
    EXPECT_NEAR(ps->particleCount(), 30, 1);
    float lowest = 0;
    // With no start speed the fall comes from gravity alone. At about 9.8 units per second squared
    // the oldest particles drop 4 to 5 units, so -3 leaves room for the coarse steps.
    for (auto& p : ps->particles()) lowest = std::min(lowest, p.position.y);
    EXPECT_LT(lowest, -3.0f) << "the first particles fell for about a second";
}

// A burst on demand: from a system that is not emitting, scaled in speed, coloured from the
// palette, slowed by drag, and simulated until its particles die.
TEST(ParticleSystems, EmitBurstsWithPaletteSpeedAndDrag) {
    HeadlessApp app;
    ParticleSystem* ps = MakeSystem(app, "Confetti");
    app.scene().FinishBuild(ps->gameObject());
    ps->startSpeed = 4;
    ps->startSpeedSpread = 0.5f;
    ps->coneAngle = 0;
    ps->startColors = {Color(1, 0, 0, 1), Color(0, 0, 1, 1)};
    ps->Emit(40, 2.0f);
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_FALSE(ps->isEmitting()) << "a burst does not start the emission rate";
    ASSERT_EQ(ps->particleCount(), 40);
    int red = 0;
    for (auto& p : ps->particles()) {
        float speed = glm::length(p.velocity);
        EXPECT_GE(speed, 4.0f - 1e-4f) << "2 x 4 x at least (1 - 0.5)";
        EXPECT_LE(speed, 8.0f + 1e-4f);
        EXPECT_TRUE(p.color == Color(1, 0, 0, 1) || p.color == Color(0, 0, 1, 1));
        // Adds 1 for red and 0 for blue. An even draw gives about 20 of 40, so the bounds below
        // catch a palette stuck on one colour.
        red += p.color.r > 0.5f;
    }
    EXPECT_GT(red, 5) << "both palette colours are drawn";
    EXPECT_LT(red, 35);

    ps->drag = 2;  // half the speed lost per second at the start
    float before = glm::length(ps->particles()[0].velocity);
    app.Step(0.1f);
    // One step of 0.1 s at drag 2 keeps 1 - 2 * 0.1 = 0.8 of the speed. Exponential decay would
    // keep about 0.819 and two half steps 0.81, both outside the tolerance.
    EXPECT_NEAR(glm::length(ps->particles()[0].velocity), before * 0.8f, 1e-3f);
    app.RunFor(0.6f);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying()) << "done once the burst has died";
}

TEST(Trails, RecordPointsAndForgetOldOnes) {
    HeadlessApp app;
    auto* go = app.Create("Ball");
    auto* trail = go->AddComponent<TrailRenderer>();
    trail->time = 0.5f;
    trail->minVertexDistance = 0.1f;
    for (int i = 0; i < 10; ++i) {
        go->transform().SetPosition({0.2f * i, 0, 0});
        app.Step(0.1f);
    }
    // Points older than half a second are gone: the last five or six frames remain.
    EXPECT_GE(trail->positionCount(), 5);
    // Steps of 0.1 s put one point right at the 0.5 s limit, where float rounding decides whether
    // it stays.
    EXPECT_LE(trail->positionCount(), 6);
    EXPECT_FLOAT_EQ(trail->GetPosition(trail->positionCount() - 1).x, 1.8f);
    // Moving less than the minimum distance adds nothing.
    go->transform().SetPosition({1.85f, 0, 0});
    int before = trail->positionCount();
    app.Step(0.01f);
    EXPECT_EQ(trail->positionCount(), before);
    trail->Clear();
    EXPECT_EQ(trail->positionCount(), 0);
}

using GpuEffects = GpuScene;

TEST_F(GpuEffects, TrailRibbonIsDrawnBehindTheObject) {
    camera->backgroundColor = Color::Black();
    auto* go = app.Create("Ball");
    auto* trail = go->AddComponent<TrailRenderer>();
    trail->time = 10;
    trail->startWidth = trail->endWidth = 0.4f;
    trail->startColor = trail->endColor = Color(1, 0, 0, 1);
    // The 21 positions run from -1 to 1 through the centre in 0.42 s, far less than the trail's 10
    // s, so the whole ribbon is still there when the pixels are read.
    for (int i = 0; i <= 20; ++i) {
        go->transform().SetPosition({-1.0f + 0.1f * i, 0, 0});
        app.Step(0.02f);
    }
    ExpectColorNear(Centre(), Color(1, 0, 0), 0.02f, "on the ribbon");
    ExpectColorNear(ReadPixel(target.get(), 16, 29), Color::Black(), 0.01f, "above the ribbon");
}

TEST_F(GpuEffects, ParticlesAddLightFacingTheCamera) {
    camera->backgroundColor = Color::Black();
    auto* go = app.scene().CreateForBuild("Puff");
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->startSpeed = 0;
    ps->startSize = 1.0f;
    ps->endSizeScale = 1.0f;
    ps->burstCount = 1;
    ps->emissionRate = 0;
    ps->startLifetime = 100;
    ps->startColor = Color(0, 1, 0, 1);
    // Turned by 90 degrees, a quad fixed to the object would stand edge-on to the camera and leave
    // the centre dark, so green there shows that the particle faces the camera.
    go->transform().SetEulerAngles({0, 90, 0});  // the effect's own turn does not matter
    app.scene().FinishBuild(*go);
    app.Step();
    Color c = Centre();
    EXPECT_GT(c.g, 0.8f) << "bright in the middle of the particle";
    EXPECT_LT(c.r, 0.02f);
    EXPECT_LT(ReadPixel(target.get(), 16, 26).g, 0.05f) << "faded at its edge";
}

}  // namespace
