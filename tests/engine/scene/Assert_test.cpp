// Programmer errors stop the program at the call that made them, in the tests' own build too.
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/services/Services.h"
#include "support/HeadlessApp.h"

using namespace zel;

// The other two tests skip themselves when asserts are compiled out, so such a build would pass
// without checking anything. This test fails instead.
TEST(AssertDeathTest, AssertsAreLiveInTheTestedBuild) {
    EXPECT_EQ(ZEL_ASSERTS_ENABLED, 1) << "the tests must run with the engine's asserts";
}

TEST(AssertDeathTest, OutOfRangeIndicesStopTheProgram) {
#if !ZEL_ASSERTS_ENABLED
    GTEST_SKIP() << "asserts are compiled out of this build";
#else
    // The threadsafe style runs the test binary again for each death check and replays the test up
    // to that statement, so the setup above the checks must give the same result each time.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    test::HeadlessApp app;
    GameObject* go = app.Create("a");
    // Valid layers are 0 to 31, so -1 and 32 are the nearest wrong values on either side. The new
    // object has no children, so child index 0 is already out of range.
    EXPECT_DEATH(go->SetLayer(-1), "a layer is an index 0 to 31");
    EXPECT_DEATH(go->SetLayer(32), "a layer is an index 0 to 31");
    EXPECT_DEATH(go->transform().GetChild(0), "child index out of range");
    EXPECT_DEATH(app.world().Module<Input>().GetTouch(0), "touch index out of range");
#endif
}

TEST(AssertDeathTest, NullsAtEngineEntryPointsStopTheProgram) {
#if !ZEL_ASSERTS_ENABLED
    GTEST_SKIP() << "asserts are compiled out of this build";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    test::HeadlessApp app;
    Component loose;  // made outside any object
    EXPECT_DEATH(loose.gameObject(), "a component used without its object");
    EXPECT_DEATH(loose.world(), "a component used without its object");
    EXPECT_DEATH(loose.GetComponent<Component>(), "a component used without its object");
    Ref<GameObject> gone(app.Create("gone"));
    // The object goes at once, without waiting for a frame, so the Ref has lost its target before
    // the next line reaches through it.
    app.scene().DestroyImmediate(gone.get());
    EXPECT_DEATH(gone->name.clear(), "a Ref reached through with no target");
    Services& services = app.world().Module<Services>();
    EXPECT_DEATH(services.SetGameAnalytics(nullptr), "a service replaced by nothing");
    EXPECT_DEATH(app.world().SetModule<Input>(std::unique_ptr<Input>()),
                 "a module installed as nothing");
#endif
}
