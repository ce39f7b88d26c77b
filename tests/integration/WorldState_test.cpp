// State reached through static names (the screen, the managers' instances, the menu's selection,
// the water's simulator, the reflection pass, shader globals, gizmos, the current camera, the
// particle seeds) belongs to the world that set it: worlds alive together, or one after another,
// never see each other's.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Gizmos.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Shader.h"
#include "game/M_Menu.h"
#include "support/HeadlessApp.h"
#include "water/LiquidSimulator.h"
#include "water/ReflectCamera.h"

using namespace zel;

namespace {

// Checks that state behind static names is kept per world, by reading and writing it while worlds
// overlap and after one has gone. The table test turns each kind of state into one integer, so a
// single loop can compare them all. The other two tests cover the seeds that particle systems draw
// and the camera that is current during a render. A static name answers for the newest living
// world, so the order in which worlds are made and destroyed matters throughout.
intptr_t Address(const void* p) {
    return reinterpret_cast<intptr_t>(p);
}

TEST(WorldState, EachWorldSeesOnlyWhatItSetItself) {
    struct Case {
        const char* what;
        std::function<void(World&, int)> write;  // through the static name, `w` current
        std::function<intptr_t()> read;
    };
    const Case cases[] = {
        {"screen size", [](World&, int k) { Screen::SetSize(100 * k, 300 * k); },
         [] { return intptr_t{Screen::width()} * 100000 + Screen::height(); }},
        {"manager instance",
         [](World& w, int) {
             M_Menu::II = w.scene().CreateGameObject("menu")->AddComponent<M_Menu>();
         },
         [] { return Address(M_Menu::II.get()); }},
        {"menu selection", [](World&, int k) { M_Menu::SelectedSN00 = k; },
         [] { return intptr_t{M_Menu::SelectedSN00}; }},
        {"water simulator",
         [](World& w, int) {
             // Nothing is assigned here: adding the component must be enough for Instance() to
             // find it.
             w.scene().CreateGameObject("water")->AddComponent<LiquidSimulator>();
         },
         [] { return Address(LiquidSimulator::Instance()); }},
        {"reflection pass", [](World&, int) { ReflectCamera::m_IsRendering = true; },
         [] { return intptr_t{ReflectCamera::m_IsRendering}; }},
        {"shader global",
         [](World&, int k) { Shader::SetGlobalFloat("_Probe", static_cast<float>(k)); },
         [] { return static_cast<intptr_t>(Shader::GetGlobalFloat("_Probe")); }},
        {"gizmo lines",
         [](World&, int k) {
             Gizmos::SetEnabled(true);
             Gizmos::color = Color(0.25f * static_cast<float>(k), 0, 0, 1);
             for (int i = 0; i < k; ++i) Gizmos::DrawLine({0, 0, 0}, {1, 0, 0});
         },
         [] {
             // Packs three values into one number: with k = 1, one line and red 0.25 give 1 + 10 +
             // 25 = 36; with k = 2 it is 1 + 20 + 50 = 71.
             return intptr_t{Gizmos::enabled()} + 10 * static_cast<intptr_t>(Gizmos::lineCount()) +
                    static_cast<intptr_t>(100 * Gizmos::color->r);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto a = std::make_unique<test::HeadlessApp>();
        const intptr_t fresh = c.read();
        c.write(a->world(), 1);
        const intptr_t inA = c.read();
        // Without this, a read that never changes would satisfy every comparison below.
        ASSERT_NE(inA, fresh) << "the write shows in its own world";
        {
            test::HeadlessApp b;  // created last: current while it lives
            EXPECT_EQ(c.read(), fresh) << "a world beside another starts from the initial value";
            c.write(b.world(), 2);
        }
        EXPECT_EQ(c.read(), inA) << "the other world's write did not reach this one";
        // The first world must go before the next is made, so that this part covers worlds in
        // sequence, not side by side.
        a.reset();
        test::HeadlessApp later;
        EXPECT_EQ(c.read(), fresh) << "a world made after another starts from the initial value";
    }
}

// Systems without a seed of their own draw the seeds of their world's sequence, whatever other
// worlds did before or beside it.
TEST(WorldState, UnseededParticleSystemsFollowTheirOwnWorldsSequence) {
    // The first particle's velocity stands for the seed the system drew. Each call adds a new
    // system, so it takes the next seed of that world.
    auto firstSpark = [](test::HeadlessApp& app) {
        auto* sparks = app.Create("sparks")->AddComponent<ParticleSystem>();
        sparks->Emit(1);
        return sparks->particles().at(0).velocity;
    };
    auto a = std::make_unique<test::HeadlessApp>();
    const Vec3 first = firstSpark(*a);
    {
        test::HeadlessApp b;
        EXPECT_EQ(firstSpark(b), first) << "alive together";
    }
    EXPECT_NE(firstSpark(*a), first) << "the world's own sequence moves on";
    a.reset();
    test::HeadlessApp later;
    EXPECT_EQ(firstSpark(later), first) << "one after another";
}

// Runs a test's callback in the middle of a camera's render. Set onRender before the first step,
// since calling an empty std::function throws.
struct RenderProbe : Component {
    std::function<void()> onRender;
    void OnBeforeCameraRender() override { onRender(); }
};

TEST(WorldState, AWorldMadeWhileAnotherRendersHasNoCurrentCamera) {
    test::HeadlessApp a;
    GameObject* go = a.Create("Camera");
    auto* camera = go->AddComponent<Camera>();
    Camera* seenInA = nullptr;
    // Starts as the camera, not null, so the null check at the end passes only if the callback ran
    // and overwrote it.
    Camera* seenInB = camera;
    go->AddComponent<RenderProbe>()->onRender = [&] {
        seenInA = Camera::current();
        test::HeadlessApp b;
        seenInB = Camera::current();
    };
    a.Step();
    EXPECT_EQ(seenInA, camera);
    EXPECT_EQ(seenInB, nullptr);
}

}  // namespace
