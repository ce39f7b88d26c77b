// Euler, look and interpolation helpers on GLM, in the engine's left-handed degree convention.
// glm::rotation (the shortest arc between two directions) is among GLM's experimental parts.
#define GLM_ENABLE_EXPERIMENTAL
#include "engine/core/Math.h"

#include <algorithm>
#include <cfenv>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

namespace zel {

void Bounds::Encapsulate(const Vec3& p) {
    *this = FromMinMax(glm::min(Min(), p), glm::max(Max(), p));
}

void Bounds::Encapsulate(const Bounds& b) {
    *this = FromMinMax(glm::min(Min(), b.Min()), glm::max(Max(), b.Max()));
}

bool Bounds::Intersects(const Bounds& b) const {
    Vec3 a0 = Min(), a1 = Max(), b0 = b.Min(), b1 = b.Max();
    return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z &&
           a1.z >= b0.z;
}

bool Bounds::Contains(const Vec3& p) const {
    Vec3 a0 = Min(), a1 = Max();
    return p.x >= a0.x && p.x <= a1.x && p.y >= a0.y && p.y <= a1.y && p.z >= a0.z && p.z <= a1.z;
}

namespace math {

Quat AngleAxis(float degrees, const Vec3& axis) {
    return glm::angleAxis(degrees * kDeg2Rad, glm::normalize(axis));
}

// The standard right-hand rotation formulas already give "+z towards +x" for a positive yaw and
// "+z onto -y" for a positive pitch, so the convention is purely the order y * x * z.
Quat Euler(const Vec3& d) {
    return AngleAxis(d.y, kUp) * AngleAxis(d.x, kRight) * AngleAxis(d.z, kForward);
}

float Repeat360(float degrees) {
    float r = std::fmod(degrees, 360.0f);
    if (r < 0) r += 360.0f;
    if (r >= 360.0f) r -= 360.0f;  // fmod of a tiny negative value can round up to 360
    return r;
}

Vec3 ToEuler(const Quat& q) {
    // R = Ry * Rx * Rz. The needed matrix entries come straight from the quaternion, in double:
    // near the pole yaw and roll are ratios of small numbers, and float entries (or asin of a
    // value close to 1) would lose a good part of a degree there.
    double len =
        std::sqrt(double(q.w) * q.w + double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z);
    if (!(len > 0)) return Vec3(0.0f);
    double w = q.w / len, x = q.x / len, y = q.y / len, z = q.z / len;
    double m20 = 2 * (x * z + w * y);      // column 2, row 0: cos(pitch) sin(yaw)
    double m22 = 1 - 2 * (x * x + y * y);  // cos(pitch) cos(yaw)
    double m21 = 2 * (y * z - w * x);      // -sin(pitch)
    double m01 = 2 * (x * y + w * z);      // cos(pitch) sin(roll)
    double m11 = 1 - 2 * (x * x + z * z);  // cos(pitch) cos(roll)
    double cosPitch = std::sqrt(m20 * m20 + m22 * m22);
    double pitch = std::atan2(-m21, cosPitch);
    double yaw, roll;
    if (cosPitch > 1e-9) {
        yaw = std::atan2(m20, m22);
        roll = std::atan2(m01, m11);
    } else {
        // Straight up or down: only yaw and roll together are defined; the whole turn goes
        // into yaw.
        double m00 = 1 - 2 * (y * y + z * z);
        double m02 = 2 * (x * z - w * y);
        yaw = std::atan2(-m02, m00);
        roll = 0;
    }
    constexpr double k = 180.0 / 3.14159265358979323846;
    return {Repeat360(float(pitch * k)), Repeat360(float(yaw * k)), Repeat360(float(roll * k))};
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
    float len = glm::length(forward);
    if (len < 1e-6f) return Quat(1, 0, 0, 0);
    Vec3 z = forward / len;
    Vec3 x = glm::cross(up, z);
    if (glm::length(x) < 1e-6f) {
        // Looking straight along up: pick any perpendicular right axis.
        x = glm::cross(std::abs(z.y) < 0.99f ? kUp : kForward, z);
    }
    x = glm::normalize(x);
    Vec3 y = glm::cross(z, x);
    glm::mat3 m(x, y, z);
    return glm::normalize(glm::quat_cast(m));
}

Quat FromToRotation(const Vec3& from, const Vec3& to) {
    float lf = glm::length(from), lt = glm::length(to);
    if (lf < 1e-6f || lt < 1e-6f) return Quat(1, 0, 0, 0);
    return glm::rotation(from / lf, to / lt);
}

Quat Slerp(const Quat& a, const Quat& b, float t) {
    return glm::slerp(a, b, Clamp01(t));
}

Quat Nlerp(const Quat& a, const Quat& b, float t) {
    t = Clamp01(t);
    Quat bb = glm::dot(a, b) < 0 ? -b : b;
    return glm::normalize(Quat(a.w + (bb.w - a.w) * t, a.x + (bb.x - a.x) * t,
                               a.y + (bb.y - a.y) * t, a.z + (bb.z - a.z) * t));
}

float Angle(const Quat& a, const Quat& b) {
    float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    return 2.0f * std::acos(d) * kRad2Deg;
}

Mat4 TRS(const Vec3& t, const Quat& r, const Vec3& s) {
    Mat4 m = glm::mat4_cast(r);
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = Vec4(t, 1.0f);
    return m;
}

Vec3 TransformPoint(const Mat4& m, const Vec3& p) {
    return Vec3(m * Vec4(p, 1.0f));
}
Vec3 TransformDirection(const Mat4& m, const Vec3& d) {
    return Vec3(m * Vec4(d, 0.0f));
}

float RoundHalfEven(float v) {
    // nearbyint honours the current rounding mode; the default one rounds halves to even.
    int old = std::fegetround();
    if (old != FE_TONEAREST) std::fesetround(FE_TONEAREST);
    float r = std::nearbyint(v);
    if (old != FE_TONEAREST) std::fesetround(old);
    return r;
}

int RoundToInt(float v) {
    return static_cast<int>(RoundHalfEven(v));
}

float InverseLerp(float a, float b, float v) {
    return a == b ? 0.0f : Clamp01((v - a) / (b - a));
}

float DeltaAngle(float current, float target) {
    float d = Repeat360(target - current);
    return d > 180.0f ? d - 360.0f : d;
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

int ClipOutCode(const Vec4& v) {
    return (v.x < -v.w ? 1 : 0) | (v.x > v.w ? 2 : 0) | (v.y < -v.w ? 4 : 0) | (v.y > v.w ? 8 : 0) |
           (v.z < -v.w ? 16 : 0) | (v.z > v.w ? 32 : 0);
}

bool Approximately(float a, float b) {
    return std::abs(b - a) < std::max(1e-6f * std::max(std::abs(a), std::abs(b)), 1e-6f * 8.0f);
}

}  // namespace math
}  // namespace zel
