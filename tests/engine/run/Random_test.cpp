// The random numbers every replay depends on: a fixed sequence for a seed on any standard
// library, half-open ranges at their edges, and one generator per world.
#include "engine/run/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "support/HeadlessApp.h"

using namespace zel;

TEST(Random, ASeedGivesTheSameDrawsOnEveryBuild) {
    test::HeadlessApp app;
    Random::Seed(1);
    std::vector<int> ints;
    for (int i = 0; i < 4; ++i) ints.push_back(Random::Range(0, 100));
    float f = Random::Range(-2.0f, 3.0f);
    float v = Random::Value();
    // Written down once from this build; another standard library must draw the same.
    EXPECT_EQ(ints, (std::vector<int>{41, 99, 72, 93}));
    EXPECT_FLOAT_EQ(f, -1.99942839f);
    EXPECT_FLOAT_EQ(v, 0.128124416f);
}

TEST(Random, RangesAreHalfOpen) {
    test::HeadlessApp app;
    Random::Seed(3);
    const float justAboveOne = std::nextafter(1.0f, 2.0f);
    for (int i = 0; i < 2000; ++i) {
        int n = Random::Range(-3, 4);
        EXPECT_GE(n, -3);
        EXPECT_LT(n, 4);
        float x = Random::Range(0.5f, 0.75f);
        EXPECT_GE(x, 0.5f);
        EXPECT_LT(x, 0.75f);
        EXPECT_EQ(Random::Range(1.0f, justAboveOne), 1.0f);  // a one-value range has only lo
        float u = Random::Value();
        EXPECT_GE(u, 0.0f);
        EXPECT_LT(u, 1.0f);
        int wide = Random::Range(INT_MIN, INT_MAX);
        EXPECT_LT(wide, INT_MAX);
    }
    struct Empty {
        int lo, hi;
    };
    for (Empty e : {Empty{5, 5}, Empty{5, 2}, Empty{INT_MAX, INT_MIN}})
        EXPECT_EQ(Random::Range(e.lo, e.hi), e.lo);
    EXPECT_EQ(Random::Range(2.0f, 2.0f), 2.0f);
    EXPECT_EQ(Random::Range(2.0f, -1.0f), 2.0f);
}

TEST(Random, EachWorldDrawsFromItsOwnGenerator) {
    auto draws = [](int n) {
        std::vector<int> d;
        for (int i = 0; i < n; ++i) d.push_back(Random::Range(0, 1000));
        return d;
    };
    std::vector<int> alone;
    {
        test::HeadlessApp a;
        alone = draws(8);
    }
    test::HeadlessApp a;
    std::vector<int> interleaved = draws(4);
    {
        test::HeadlessApp b;  // created last: current until it goes
        EXPECT_EQ(&World::Current(), &b.world());
        draws(50);
    }
    EXPECT_EQ(&World::Current(), &a.world()) << "a destroyed world is no longer current";
    for (int d : draws(4)) interleaved.push_back(d);
    EXPECT_EQ(interleaved, alone) << "another world's draws do not move this world's sequence";
}
