// The interface every rendering backend implements (GLES 3, null), and the current device.
// Handles are owned by the asset that created them; a default (zero) handle means none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/RenderTypes.h"

namespace zel {

// A device's id for one kind of GPU object. The kind is in the type, so a texture cannot be
// passed where a mesh is expected; the raw id goes in and out only explicitly (backends).
template <class Kind>
class GpuHandle {
public:
    constexpr GpuHandle() = default;
    constexpr explicit GpuHandle(uint32_t id) : id_(id) {}
    constexpr uint32_t id() const { return id_; }
    constexpr explicit operator bool() const { return id_ != 0; }
    friend constexpr bool operator==(GpuHandle, GpuHandle) = default;

private:
    uint32_t id_ = 0;
};

using MeshHandle = GpuHandle<struct MeshKind>;
using TextureHandle = GpuHandle<struct TextureKind>;
// 0 (the default) is the window's or offscreen surface's own framebuffer.
using FramebufferHandle = GpuHandle<struct FramebufferKind>;
using ProgramHandle = GpuHandle<struct ProgramKind>;

enum class UniformType { Float, Vec2, Vec3, Vec4, Mat4, Int, Sampler2D, Other };

struct UniformInfo {
    std::string name;
    UniformType type = UniformType::Other;
    int location = -1;
    int count = 1;
};

// Interleaved vertex layout: position 3, normal 3, tangent 4, uv 2, colour 4 floats.
inline constexpr int kVertexFloats = 16;

struct GpuStats {
    long drawCalls = 0;
    long programSwitches = 0;
};

// What the GPU can do beyond plain GLES 3.0, asked once when the device starts.
struct GpuCaps {
    bool halfFloatTargets = true;  // RGBA16F colour targets (EXT_color_buffer_half_float/_float)
    bool floatTargets = true;      // RGBA32F colour targets (EXT_color_buffer_float)
    // The longest side of a texture or render target; a larger one is refused before it reaches
    // the driver (some drivers fail on one badly rather than with an error).
    int maxTextureSize = 16384;
    bool FitsTexture(int w, int h) const {
        return w > 0 && h > 0 && w <= maxTextureSize && h <= maxTextureSize;
    }
    bool CanDrawInto(TextureFormat f) const {
        return f == TextureFormat::RGBA16F   ? halfFloatTargets
               : f == TextureFormat::RGBA32F ? floatTargets
                                             : true;
    }
};

class GpuDevice {
public:
    virtual ~GpuDevice() = default;
    virtual bool isNull() const = 0;
    virtual std::string Describe() const = 0;

    virtual MeshHandle CreateMesh() = 0;
    // Interleaved vertices and the indices; no indices (null, 0) keep the index buffer as it is.
    virtual void UploadMesh(MeshHandle mesh, const float* vertices, size_t vertexCount,
                            const void* indices, size_t indexCount, bool index32) = 0;
    virtual void DestroyMesh(MeshHandle mesh) = 0;

    // `pixels` may be null; RGBA8 takes bytes, float formats take floats, four per texel.
    virtual TextureHandle CreateTexture(int w, int h, TextureFormat f, const void* pixels) = 0;
    // A depth texture of 16 or 24 bits, sampled with point filtering.
    virtual TextureHandle CreateDepthTexture(int w, int h, int depthBits) = 0;
    virtual void SetSampler(TextureHandle tex, FilterMode filter, WrapMode wrap, int aniso) = 0;
    virtual void DestroyTexture(TextureHandle tex) = 0;
    // A framebuffer drawing into `colorTex` with a depth buffer of `depthBits` (0, 16, 24), or,
    // with `colorTex` 0, a depth-only one into the depth texture `depthTex`.
    virtual FramebufferHandle CreateRenderTarget(TextureHandle colorTex, int w, int h,
                                                 int depthBits, TextureHandle depthTex,
                                                 std::string& error) = 0;
    virtual void DestroyRenderTarget(FramebufferHandle fbo) = 0;
    // Copies the depth of one target into another of the same size and depth bits.
    virtual void CopyDepth(FramebufferHandle srcFbo, FramebufferHandle dstFbo, int w, int h) = 0;

    // The none handle is the window's (or offscreen surface's) default framebuffer.
    virtual void BindRenderTarget(FramebufferHandle fbo, int w, int h) = 0;
    virtual void Clear(bool color, bool depth, const Color& c) = 0;

    virtual ProgramHandle CreateProgram(const std::string& vs, const std::string& fs,
                                        std::vector<UniformInfo>& uniforms, std::string& error) = 0;
    virtual void DestroyProgram(ProgramHandle program) = 0;
    virtual void UseProgram(ProgramHandle program) = 0;
    virtual void SetUniform(int location, UniformType type, const float* v, int count) = 0;
    virtual void SetTexture(int unit, int location, TextureHandle tex) = 0;
    virtual void SetRenderState(const RenderState& s, bool invertCulling) = 0;
    virtual void Draw(MeshHandle mesh, size_t firstIndex, size_t indexCount, bool index32,
                      MeshTopology topology) = 0;

    // Reads the bound target, bottom row first. RGBA8 bytes or RGBA floats.
    virtual bool ReadPixels(int x, int y, int w, int h, bool asFloat, void* out) = 0;
    virtual void Flush() = 0;
    // Copies the colour of one framebuffer into another of the same size and format without a
    // shader pass (a framebuffer blit; none as the destination is the screen); false when the
    // device cannot, and the caller draws.
    virtual bool CopyRenderTarget(FramebufferHandle /*srcFbo*/, FramebufferHandle /*dstFbo*/,
                                  int /*w*/, int /*h*/) {
        return false;
    }

    GpuStats stats;
    GpuCaps caps;

private:
    friend uint32_t GpuGeneration();
    uint32_t generation_ = 0;  // given when first current, kept for the device's life
};

// The device all assets talk to: the one whose context is current on this thread, as the GL
// context itself is. Without one it is the null device.
GpuDevice& Gpu();
// Makes a device current (the display that owns it does this; null: none) and returns the one
// that was. Handles belong to the device that made them: assets compare GpuGeneration() and
// upload again on another device, and a device made current again finds its handles still good.
GpuDevice* SetGpu(GpuDevice* device);
uint32_t GpuGeneration();

}  // namespace zel

template <class Kind>
struct std::hash<zel::GpuHandle<Kind>> {
    size_t operator()(zel::GpuHandle<Kind> h) const noexcept {
        return std::hash<uint32_t>{}(h.id());
    }
};
