// The current device: the one a display (or a test's context) made current, else the null device.
#include "engine/render/GpuDevice.h"

#include "engine/render/null/NullDevice.h"

namespace zel {
namespace {
// Never destroyed: assets held in statics may ask for the device during exit.
GpuDevice& NoDevice() {
    static auto* d = new NullDevice();
    return *d;
}
GpuDevice* gCurrent = nullptr;
uint32_t gGeneration = 0;
}  // namespace

GpuDevice& Gpu() {
    return gCurrent ? *gCurrent : NoDevice();
}

GpuDevice* SetGpu(GpuDevice* device) {
    GpuDevice* old = gCurrent;
    gCurrent = device;
    return old;
}

uint32_t GpuGeneration() {
    GpuDevice& d = Gpu();
    if (!d.generation_) d.generation_ = ++gGeneration;
    return d.generation_;
}

}  // namespace zel
