// Small value types shared by the renderer's assets, components and backends.
#pragma once

#include <atomic>
#include <cstdint>

namespace zel {

// A number for sorting draws that is the same in every build and run that makes its owners in
// the same order (an address is not). A copy is a new owner: it gets a new number.
class DrawOrderId {
public:
    DrawOrderId() : value_(Next()) {}
    DrawOrderId(const DrawOrderId&) : value_(Next()) {}
    DrawOrderId& operator=(const DrawOrderId&) { return *this; }
    uint32_t value() const { return value_; }

private:
    static uint32_t Next() {
        static std::atomic<uint32_t> last{0};  // assets may load beside the main thread
        return ++last;
    }
    uint32_t value_;
};

// Depth: a depth texture (its precision is the render texture's depth bits), sampled as one value.
enum class TextureFormat { RGBA8, RGBA16F, RGBA32F, Depth, R8 };  // R8: one channel, bytes
enum class FilterMode { Point, Bilinear, Trilinear };
enum class WrapMode { Repeat, Clamp };

enum class CullMode { Off, Front, Back };
enum class CompareFunc { Never, Less, Equal, LessEqual, Greater, NotEqual, GreaterEqual, Always };
enum class BlendFactor {
    Zero,
    One,
    SrcColor,
    OneMinusSrcColor,
    SrcAlpha,
    OneMinusSrcAlpha,
    DstColor,
    OneMinusDstColor,
    DstAlpha,
    OneMinusDstAlpha
};
enum class MeshTopology { Triangles, Lines };

// How a pass touches the pipeline; the defaults draw opaque, depth-tested geometry.
struct RenderState {
    CullMode cull = CullMode::Back;
    CompareFunc zTest = CompareFunc::LessEqual;
    bool zWrite = true;
    bool blend = false;
    BlendFactor srcBlend = BlendFactor::One;
    BlendFactor dstBlend = BlendFactor::Zero;
    uint8_t colorMask = 0xF;  // bits r, g, b, a
};

// Render queues: opaque geometry draws before the command lists attached after opaque image
// effects, transparent geometry after them.
namespace queue {
inline constexpr int kBackground = 1000;
inline constexpr int kGeometry = 2000;
inline constexpr int kAlphaTest = 2450;
inline constexpr int kTransparent = 3000;
inline constexpr int kOverlay = 4000;
inline constexpr int kFirstTransparent = 2501;
}  // namespace queue

}  // namespace zel
