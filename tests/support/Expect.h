// Comparisons the tests share: vectors component by component within a tolerance.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/Math.h"

namespace zel::test {

inline void ExpectVec(const Vec3& got, const Vec3& want, float eps = 1e-4f, const char* what = "") {
    EXPECT_NEAR(got.x, want.x, eps) << what << " (x)";
    EXPECT_NEAR(got.y, want.y, eps) << what << " (y)";
    EXPECT_NEAR(got.z, want.z, eps) << what << " (z)";
}

inline void ExpectVec4(const Vec4& got, const Vec4& want, float eps = 1e-5f,
                       const char* what = "") {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], eps) << what << " [" << i << "]";
}

}  // namespace zel::test
