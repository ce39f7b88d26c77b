// AnimationCurve: Hermite between keys, ends held outside.
#include "engine/tween/AnimationCurve.h"

#include <gtest/gtest.h>

#include <limits>

using namespace zel;

TEST(AnimationCurve, HermiteBetweenKeysAndHeldOutside) {
    // Value 0 -> 1 over [0, 2] with tangents 0 at both ends: the smoothstep 3s^2 - 2s^3.
    AnimationCurve c({{0, 0, 0, 0}, {2, 1, 0, 0}});
    EXPECT_FLOAT_EQ(c.Evaluate(1.0f), 0.5f);
    EXPECT_NEAR(c.Evaluate(0.5f), 3 * 0.0625f - 2 * 0.015625f, 1e-6f);
    EXPECT_FLOAT_EQ(c.Evaluate(-5.0f), 0.0f);
    EXPECT_FLOAT_EQ(c.Evaluate(9.0f), 1.0f);
    // Matching linear tangents reproduce the straight line.
    AnimationCurve lin = AnimationCurve::Linear(0, 2, 4, 10);
    EXPECT_NEAR(lin.Evaluate(1.0f), 4.0f, 1e-5f);
    EXPECT_NEAR(lin.Evaluate(3.0f), 8.0f, 1e-5f);
}

TEST(AnimationCurve, ReadsKeyListsAndRejectsBadKeys) {
    AnimationCurve c;
    std::string err;
    ASSERT_TRUE(ReadAnimationCurve(Json::parse(R"([[0, 0], {"time": 1, "value": 3}])"), c, err));
    EXPECT_EQ(c.keys().size(), 2u);
    EXPECT_FALSE(ReadAnimationCurve(Json::parse(R"([[0, 0], [1, "x"]])"), c, err));
    EXPECT_NE(err.find("keys[1]"), std::string::npos);
    EXPECT_FALSE(ReadAnimationCurve(Json::parse(R"(3)"), c, err));
}

// A time that is not a number reads the first key (it once read past the last one); infinities
// read the ends.
TEST(AnimationCurve, TimesThatAreNotNumbersStayInsideTheKeys) {
    AnimationCurve c({{0, 3, 0, 0}, {1, 5, 0, 0}, {2, 7, 0, 0}});
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float t, value;
    };
    for (Case k : {Case{std::numeric_limits<float>::quiet_NaN(), 3}, Case{-inf, 3}, Case{inf, 7},
                   Case{-3.4e38f, 3}, Case{3.4e38f, 7}})
        EXPECT_EQ(c.Evaluate(k.t), k.value) << k.t;
}
