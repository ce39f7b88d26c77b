// The main of every test program: the component classes first, as in the game's own main; then
// every test starts on the null GPU device, as a headless world does. The current device is
// process-wide: once a test opened the shared offscreen display, every later world would draw
// on it (many times slower, and drawing what no test looks at). A test that draws makes the
// shared display's device current again (GpuDisplay()).
#include <gtest/gtest.h>

#include "app/RegisterAllTypes.h"
#include "engine/render/GpuDevice.h"

namespace {
class NullGpuAtEachTest : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { zel::SetGpu(nullptr); }
};
}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    zel::RegisterAllTypes();
    testing::UnitTest::GetInstance()->listeners().Append(new NullGpuAtEachTest);
    return RUN_ALL_TESTS();
}
