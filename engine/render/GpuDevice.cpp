// The process-wide device; the null device until a display installs a real one.
#include "engine/render/GpuDevice.h"

#include "engine/render/null/NullDevice.h"

namespace zel {
namespace {
// Never destroyed: assets held in statics may release GPU handles during exit.
std::unique_ptr<GpuDevice>& Slot() {
    static auto* d = new std::unique_ptr<GpuDevice>();
    return *d;
}
uint32_t gGeneration = 0;

GpuDevice& Installed() {
    if (!Slot()) SetGpu(nullptr);
    return *Slot();
}
}  // namespace

GpuDevice& Gpu() {
    return Installed();
}

std::unique_ptr<GpuDevice> SetGpu(std::unique_ptr<GpuDevice> device) {
    if (!device) device = std::make_unique<NullDevice>();
    if (!device->generation_) device->generation_ = ++gGeneration;
    auto old = std::move(Slot());
    Slot() = std::move(device);
    return old;
}

uint32_t GpuGeneration() {
    return Installed().generation_;
}

}  // namespace zel
