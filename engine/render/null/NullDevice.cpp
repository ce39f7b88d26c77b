// Null backend: nothing reaches a GPU.
#include "engine/render/null/NullDevice.h"

#include <cstring>

namespace zel {

bool NullDevice::ReadPixels(int, int, int w, int h, bool asFloat, void* out) {
    std::memset(out, 0, static_cast<size_t>(w) * static_cast<size_t>(h) * 4 * (asFloat ? 4 : 1));
    return true;
}

}  // namespace zel
