// Hand-worked values for the rotation convention and rounding.
#include "engine/core/Math.h"

#include <gtest/gtest.h>

#include "support/Expect.h"

using namespace zel;
using test::ExpectVec;

TEST(Math, EulerYawTurnsForwardOntoRight) {
    ExpectVec(math::Euler(0, 90, 0) * math::kForward, {1, 0, 0}, 1e-5f);
}

TEST(Math, EulerPitchTurnsForwardDown) {
    ExpectVec(math::Euler(90, 0, 0) * math::kForward, {0, -1, 0}, 1e-5f);
}

TEST(Math, NegativeYawReadsBackInZeroTo360) {
    EXPECT_NEAR(math::ToEuler(math::Euler(0, -10, 0)).y, 350.0f, 1e-3f);
}

TEST(Math, EulerRoundTripsAndAppliesZThenXThenY) {
    // Read-back stays exact close to straight up or down, where rotation tweens often start.
    const Vec3 table[] = {{20, 30, 40},    {89.5f, 30, 40}, {89.95f, 10, 20}, {270.5f, 200, 100},
                          {89.2f, 120, 7}, {0, 0, 0},       {45, 359, 1}};
    for (const Vec3& e : table) {
        SCOPED_TRACE(testing::Message() << e.x << " " << e.y << " " << e.z);
        Vec3 back = math::ToEuler(math::Euler(e));
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(math::DeltaAngle(e[i], back[i]), 0.0f, 2e-2f);
    }
    // On the pole only yaw and roll together count: the same rotation comes back.
    Quat pole = math::Euler(90, 30, 40);
    EXPECT_LT(math::Angle(math::Euler(math::ToEuler(pole)), pole), 1e-2f);
    Vec3 e{20, 30, 40};
    Quat q = math::Euler(e);
    Vec3 v{0.3f, -0.2f, 0.9f};
    Vec3 stepwise = math::AngleAxis(30, math::kUp) *
                    (math::AngleAxis(20, math::kRight) * (math::AngleAxis(40, math::kForward) * v));
    ExpectVec(q * v, stepwise, 1e-5f);
}

TEST(Math, ProductTurnsInLeftFactorsLocalFrame) {
    // R pitches the frame down; r then yaws about R's local up, which now points along world +z.
    Quat R = math::Euler(90, 0, 0);
    Quat r = math::Euler(0, 90, 0);
    ExpectVec((R * r) * math::kForward, R * (r * math::kForward), 1e-5f);
    ExpectVec((R * r) * math::kForward, {1, 0, 0}, 1e-5f);
    ExpectVec((R * r) * math::kUp, {0, 0, 1}, 1e-5f);
}

TEST(Math, LookRotationOfRightHasYaw90) {
    Quat q = math::LookRotation({1, 0, 0}, math::kUp);
    EXPECT_NEAR(math::ToEuler(q).y, 90.0f, 1e-3f);
    ExpectVec(q * math::kUp, math::kUp, 1e-5f);
}

TEST(Math, FromToTakesTheShortWay) {
    Vec3 a = math::Euler(0, 350, 0) * math::kForward;
    Vec3 b = math::kForward;
    Quat q = math::FromToRotation(a, b);
    ExpectVec(q * a, b, 1e-5f);
    // a sits at yaw 350; reaching yaw 0 the short way is +10, from b back to a is -10.
    Quat back = math::FromToRotation(b, a);
    EXPECT_NEAR(math::DeltaAngle(0, math::ToEuler(back).y), -10.0f, 1e-3f);
    EXPECT_NEAR(math::Angle(back, Quat(1, 0, 0, 0)), 10.0f, 1e-3f);
}

TEST(Math, RoundsHalfToEven) {
    struct Case {
        float in;
        int out;
    } cases[] = {{2.5f, 2}, {3.5f, 4}, {-2.5f, -2}, {0.5f, 0}, {1.5f, 2}, {2.6f, 3}, {-0.4f, 0}};
    for (auto c : cases) EXPECT_EQ(math::RoundToInt(c.in), c.out) << c.in;
}

TEST(Math, TrsAndPointTransforms) {
    Mat4 m = math::TRS({1, 2, 3}, math::Euler(0, 90, 0), {2, 2, 2});
    ExpectVec(math::TransformPoint(m, {0, 0, 1}), {3, 2, 3}, 1e-5f);
    ExpectVec(math::TransformDirection(m, {0, 0, 1}), {2, 0, 0}, 1e-5f);
}

TEST(Math, SlerpAndNlerpMeetHalfWay) {
    Quat a(1, 0, 0, 0), b = math::Euler(0, 90, 0);
    EXPECT_NEAR(math::ToEuler(math::Slerp(a, b, 0.5f)).y, 45.0f, 1e-3f);
    EXPECT_NEAR(math::ToEuler(math::Nlerp(a, b, 0.5f)).y, 45.0f, 1e-3f);
}

TEST(Math, ClipOutCodesNameThePlanesAPointIsOutside) {
    struct Case {
        Vec4 clip;
        int code;
    } cases[] = {{{0, 0, 0, 1}, 0},   {{1, -1, 1, 1}, 0}, {{-2, 0, 0, 1}, 1},
                 {{2, 0, 0, 1}, 2},   {{0, -2, 0, 1}, 4}, {{0, 2, 0, 1}, 8},
                 {{0, 0, -2, 1}, 16}, {{0, 0, 2, 1}, 32}, {{3, 3, 3, 1}, 2 | 8 | 32},
                 {{0, 0, 0, -1}, 63}};
    for (const Case& c : cases) EXPECT_EQ(math::ClipOutCode(c.clip), c.code);
}
