// The main of every test program: the component classes first, as in the game's own main.
#include <gtest/gtest.h>

#include "app/RegisterAllTypes.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    zel::RegisterAllTypes();
    return RUN_ALL_TESTS();
}
