// The main of every test program: the component classes first, as in the game's own main; then
// every test starts on the null GPU device, whatever an earlier test installed.
#include <gtest/gtest.h>

#include "app/RegisterAllTypes.h"
#include "support/TestGpu.h"

namespace {
class NullGpuAtEachTest : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { zel::test::ParkGpu(); }
};
}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    zel::RegisterAllTypes();
    testing::UnitTest::GetInstance()->listeners().Append(new NullGpuAtEachTest);
    return RUN_ALL_TESTS();
}
