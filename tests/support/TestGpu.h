// The GPU device between tests. The device is process-wide: once a test opened the shared
// offscreen display, every later world would draw on it (many times slower than the null
// device, and drawing what no test looks at). So every test starts on the null device, as a
// headless world does, and a test that draws takes the shared device back (GpuDisplay()).
#pragma once

namespace zel::test {

// Puts the installed device aside and installs the null device (nothing happens when the null
// device is installed already).
void ParkGpu();
// Installs the device put aside, if any; its handles are still good.
void UnparkGpu();

}  // namespace zel::test
