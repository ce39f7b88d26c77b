// The GPU device put aside between tests.
#include "support/TestGpu.h"

#include <memory>

#include "engine/render/GpuDevice.h"

namespace zel::test {
namespace {
// Never destroyed, like the device slot itself: the shared display's GL device must outlive
// every asset that may release a handle on it.
std::unique_ptr<GpuDevice>& Parked() {
    static auto* p = new std::unique_ptr<GpuDevice>();
    return *p;
}
}  // namespace

void ParkGpu() {
    if (Gpu().isNull()) return;
    std::unique_ptr<GpuDevice> real = SetGpu(nullptr);
    // One device is kept aside at a time: the shared display's.
    if (!Parked()) Parked() = std::move(real);
}

void UnparkGpu() {
    if (Parked()) SetGpu(std::move(Parked()));
}

}  // namespace zel::test
