// Utils: the water's procedural geometry (the surface grid and the open box of side walls) and
// the wire outlines the water components show their extents with.
#pragma once

#include <memory>

#include "engine/core/Math.h"

namespace zel {

class Mesh;

class Utils {
public:
    // A flat grid in the plane y = 0 centred on the origin, x along `width`, z along `length`,
    // cells of about `cellSize` (the grid spans the size exactly; the cell count is rounded).
    static std::shared_ptr<Mesh> GenerateLiquidMesh(float width, float length, float cellSize);
    // The four side walls of a `width` × `length` box from y = −`depth` up to 0, facing out;
    // colour alpha 1 at the bottom edge and 0 at the surface edge. No top, no bottom.
    static std::shared_ptr<Mesh> GenerateLiquidBodyMesh(float width, float length, float depth,
                                                        float cellSize);

    // Outlines (gizmo lines) of a rectangle / a box turned `angle` degrees about the vertical axis.
    static void DrawWirePlane(const Vec3& position, float angle, float width, float length,
                              const Color& color);
    static void DrawWireCube(const Vec3& position, float angle, float width, float length,
                             float minHeight, float maxHeight, const Color& color);

    // The most cells along one side of a generated grid (a million cells in all).
    static constexpr int kMaxCellsPerSide = 1024;
    // Cells along a side: size / cellSize rounded half to even, at least one (a side of at most
    // half a cell would otherwise divide by zero; a cell size of 0, below or so small that the
    // count is infinite gives one too) and at most kMaxCellsPerSide.
    static int CellCount(float size, float cellSize);
};

}  // namespace zel
