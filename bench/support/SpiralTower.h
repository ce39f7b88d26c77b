// The benchmarks' tall tower: a template of real trampolines spiralling down a column, the
// first near its top, each 1.9 lower and 47 degrees further round.
#pragma once

#include <string>

namespace zel::bench {

inline std::string SpiralTowerText(int trampolines) {
    std::string placements;
    for (int i = 0; i < trampolines; ++i)
        placements += (i ? ", [" : "[") + std::to_string(78.0f - 1.9f * i) + ", " +
                      std::to_string((180 + 47 * i) % 360) + "]";
    return R"({"name": "T", "components": [{"type": "Tower",
          "body": {"ref": "Column"}, "trampolinesParent": {"ref": "Parent"},
          "finishPrefab": "templates/Finish.json", "trampolinePrefab": "templates/Trampoline.json",
          "trampolineTransforms": [)" +
           placements + R"(]}],
          "children": [{"name": "Column", "transform": {"position": [0, 120, 0], "scale": [4, 40, 4]},
                        "components": [{"type": "MeshFilter", "mesh": "procedural:towerColumn"}]},
                       {"name": "Parent", "transform": {"position": [0, 80, 0]}}]})";
}

}  // namespace zel::bench
