// The backend without a GPU: hands out handles and counts draws, for logic tests and the
// fastest headless runs. Pixels read back are zero.
#pragma once

#include "engine/render/GpuDevice.h"

namespace zel {

// Accepts the device calls and does nothing with their data, so code above it can run without a
// graphics context. Creating something yields a fresh nonzero id from one counter shared by all
// kinds of handle, and draws and program changes are counted in `stats`. No call order is needed,
// and handles are not checked.
class NullDevice : public GpuDevice {
public:
    bool isNull() const override { return true; }
    std::string Describe() const override { return "null renderer"; }

    MeshHandle CreateMesh() override { return MeshHandle{++next_}; }
    void UploadMesh(MeshHandle, const float*, size_t, const void*, size_t, bool) override {}
    void DestroyMesh(MeshHandle) override {}
    // Succeeds for any size, whereas GlDevice refuses what exceeds the GPU's limit.
    TextureHandle CreateTexture(int, int, TextureFormat, const void*) override {
        return TextureHandle{++next_};
    }
    void SetSampler(TextureHandle, FilterMode, WrapMode, int) override {}
    void DestroyTexture(TextureHandle) override {}
    TextureHandle CreateDepthTexture(int, int, int) override { return TextureHandle{++next_}; }
    FramebufferHandle CreateRenderTarget(TextureHandle, int, int, int, TextureHandle,
                                         std::string&) override {
        return FramebufferHandle{++next_};
    }
    void DestroyRenderTarget(FramebufferHandle) override {}
    void CopyDepth(FramebufferHandle, FramebufferHandle, int, int) override {}
    void BindRenderTarget(FramebufferHandle, int, int) override {}
    void Clear(bool, bool, const Color&) override {}
    // Succeeds for any source, and leaves the uniform list and the error string as the caller
    // passed them.
    ProgramHandle CreateProgram(const std::string&, const std::string&, std::vector<UniformInfo>&,
                                std::string&) override {
        return ProgramHandle{++next_};
    }
    void DestroyProgram(ProgramHandle) override {}
    // Counts every call, even for the program already in use, so the number can be higher than
    // GlDevice's, which skips repeats.
    void UseProgram(ProgramHandle) override { ++stats.programSwitches; }
    void SetUniform(int, UniformType, const float*, int) override {}
    void SetTexture(int, int, TextureHandle) override {}
    void SetRenderState(const RenderState&, bool) override {}
    void Draw(MeshHandle, size_t, size_t, bool, MeshTopology) override { ++stats.drawCalls; }
    // Fills w * h * 4 values with zero: a 2 by 2 read clears 16 bytes, or 64 as floats.
    bool ReadPixels(int, int, int w, int h, bool asFloat, void* out) override;
    void Flush() override {}

private:
    uint32_t next_ = 0;
};

}  // namespace zel
