// Text anchor names as scene data writes them.
#include "engine/ui/TextAnchor.h"

namespace zel {

// The match is exact, case included; out is untouched when it fails.
bool ParseTextAnchor(const std::string& name, TextAnchor& out) {
    // Must keep the enum's order, as the index is cast to the value: "MiddleCenter" is 4 in both.
    static const char* const kNames[] = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                         "MiddleLeft", "MiddleCenter", "MiddleRight",
                                         "LowerLeft",  "LowerCenter",  "LowerRight"};
    for (int i = 0; i < 9; ++i)
        if (name == kNames[i]) {
            out = static_cast<TextAnchor>(i);
            return true;
        }
    return false;
}

}  // namespace zel
