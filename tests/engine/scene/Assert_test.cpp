// Programmer errors stop debug and sanitizer builds at the call that made them.
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "support/HeadlessApp.h"

using namespace zel;

TEST(AssertDeathTest, OutOfRangeIndicesStopDebugBuilds) {
#ifdef NDEBUG
    GTEST_SKIP() << "asserts are compiled out of release builds";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    test::HeadlessApp app;
    GameObject* go = app.Create("a");
    EXPECT_DEATH(go->SetLayer(-1), "a layer is an index 0 to 31");
    EXPECT_DEATH(go->SetLayer(32), "a layer is an index 0 to 31");
    EXPECT_DEATH(go->transform().GetChild(0), "child index out of range");
    EXPECT_DEATH(app.world().Module<Input>().GetTouch(0), "touch index out of range");
#endif
}
