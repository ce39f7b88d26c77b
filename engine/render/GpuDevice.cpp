// The process-wide device; the null device until a display installs a real one.
#include "engine/render/GpuDevice.h"

#include "engine/render/null/NullDevice.h"

namespace zel {
namespace {
// Never destroyed: assets held in statics may release GPU handles during exit.
std::unique_ptr<GpuDevice>& Slot() {
    static auto* d = new std::unique_ptr<GpuDevice>(std::make_unique<NullDevice>());
    return *d;
}
uint32_t gGeneration = 1;
}  // namespace

GpuDevice& Gpu() {
    return *Slot();
}

std::unique_ptr<GpuDevice> SetGpu(std::unique_ptr<GpuDevice> device) {
    if (!device) device = std::make_unique<NullDevice>();
    ++gGeneration;
    auto old = std::move(Slot());
    Slot() = std::move(device);
    return old;
}

uint32_t GpuGeneration() {
    return gGeneration;
}

}  // namespace zel
