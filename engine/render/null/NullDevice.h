// The backend without a GPU: hands out handles and counts draws, for logic tests and the
// fastest headless runs. Pixels read back are zero.
#pragma once

#include "engine/render/GpuDevice.h"

namespace zel {

class NullDevice : public GpuDevice {
public:
    bool isNull() const override { return true; }
    std::string Describe() const override { return "null renderer"; }

    uint32_t CreateMesh() override { return ++next_; }
    void UploadMesh(uint32_t, const float*, size_t, const void*, size_t, bool) override {}
    void DestroyMesh(uint32_t) override {}
    uint32_t CreateTexture(int, int, TextureFormat, const void*) override { return ++next_; }
    void SetSampler(uint32_t, FilterMode, WrapMode, int) override {}
    void DestroyTexture(uint32_t) override {}
    uint32_t CreateDepthTexture(int, int, int) override { return ++next_; }
    uint32_t CreateRenderTarget(uint32_t, int, int, int, uint32_t, std::string&) override {
        return ++next_;
    }
    void DestroyRenderTarget(uint32_t) override {}
    void CopyDepth(uint32_t, uint32_t, int, int) override {}
    void BindRenderTarget(uint32_t, int, int) override {}
    void Clear(bool, bool, const Color&) override {}
    uint32_t CreateProgram(const std::string&, const std::string&, std::vector<UniformInfo>&,
                           std::string&) override {
        return ++next_;
    }
    void DestroyProgram(uint32_t) override {}
    void UseProgram(uint32_t) override { ++stats.programSwitches; }
    void SetUniform(int, UniformType, const float*, int) override {}
    void SetTexture(int, int, uint32_t) override {}
    void SetRenderState(const RenderState&, bool) override {}
    void Draw(uint32_t, size_t, size_t, bool, MeshTopology) override { ++stats.drawCalls; }
    bool ReadPixels(int, int, int w, int h, bool asFloat, void* out) override;
    void Flush() override {}

private:
    uint32_t next_ = 0;
};

}  // namespace zel
