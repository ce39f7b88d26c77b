// Math types and the helpers the game needs on top of GLM.
// World y is up, the frame is left-handed, angles are degrees; a positive yaw turns +z towards +x.
#pragma once

#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace zel {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    Vec4 ToVec4() const { return {r, g, b, a}; }
    static Color FromVec4(const Vec4& v) { return {v.x, v.y, v.z, v.w}; }
    bool operator==(const Color&) const = default;
    Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

// Axis-aligned box given by centre and size.
struct Bounds {
    Vec3 center{0.0f};
    Vec3 size{0.0f};
    Vec3 Min() const { return center - size * 0.5f; }
    Vec3 Max() const { return center + size * 0.5f; }
    Vec3 Extents() const { return size * 0.5f; }
    static Bounds FromMinMax(const Vec3& mn, const Vec3& mx) { return {(mn + mx) * 0.5f, mx - mn}; }
    void Encapsulate(const Vec3& p);
    void Encapsulate(const Bounds& b);
    bool Intersects(const Bounds& b) const;
    bool Contains(const Vec3& p) const;
};

namespace math {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

inline const Vec3 kUp{0, 1, 0};
inline const Vec3 kForward{0, 0, 1};
inline const Vec3 kRight{1, 0, 0};

// Rotation by Euler angles (x, y, z) in degrees: about z first, then x, then y (fixed axes).
Quat Euler(const Vec3& degrees);
inline Quat Euler(float x, float y, float z) {
    return Euler(Vec3{x, y, z});
}
// The Euler angles of a rotation, each in [0, 360).
Vec3 ToEuler(const Quat& q);
Quat AngleAxis(float degrees, const Vec3& axis);
// The rotation whose +z looks along `forward` with +y as close to `up` as possible.
Quat LookRotation(const Vec3& forward, const Vec3& up = kUp);
// The shortest rotation taking direction `from` onto direction `to`.
Quat FromToRotation(const Vec3& from, const Vec3& to);
Quat Slerp(const Quat& a, const Quat& b, float t);  // t clamped to [0, 1]
Quat Nlerp(const Quat& a, const Quat& b, float t);  // normalised lerp, shortest way
float Angle(const Quat& a, const Quat& b);          // degrees between two rotations

Mat4 TRS(const Vec3& t, const Quat& r, const Vec3& s);
Vec3 TransformPoint(const Mat4& m, const Vec3& p);
Vec3 TransformDirection(const Mat4& m, const Vec3& d);  // no translation, not normalised

// Rounds to the nearest integer, halves to even (2.5 -> 2, 3.5 -> 4).
int RoundToInt(float v);
float RoundHalfEven(float v);

inline float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
inline float Clamp01(float v) {
    return Clamp(v, 0.0f, 1.0f);
}
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
inline float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
inline Vec3 Lerp(const Vec3& a, const Vec3& b, float t) {
    return a + (b - a) * Clamp01(t);
}
float InverseLerp(float a, float b, float v);
// Shortest signed difference between two angles in degrees, in (-180, 180].
float DeltaAngle(float current, float target);
// Wraps an angle into [0, 360).
float Repeat360(float degrees);
float MoveTowards(float current, float target, float maxDelta);
bool Approximately(float a, float b);
// Which clip planes a clip-space point lies outside: 1, 2 for x < −w, x > w; 4, 8 for y;
// 16, 32 for z. A point on a plane is inside.
int ClipOutCode(const Vec4& clip);

}  // namespace math
}  // namespace zel
