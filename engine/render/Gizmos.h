// Debug lines: anything may queue lines during a frame; cameras that draw to the screen show
// them when gizmos are switched on (--gizmos). The queue empties at the end of every frame.
// The switch, the colour, the matrix and the queue are the current world's.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/run/WorldLocal.h"

namespace zel {

class Gizmos {
public:
    // Whether lines are shown (--gizmos); code that only draws gizmos can skip its work when off.
    static bool enabled();
    static void SetEnabled(bool on);

    static inline WorldLocal<Color> color = Color::White();
    static inline WorldLocal<Mat4> matrix = Mat4(1.0f);  // applied to the following calls' points

    static void DrawLine(const Vec3& from, const Vec3& to);
    static void DrawRay(const Vec3& from, const Vec3& direction) {
        DrawLine(from, from + direction);
    }
    static void DrawWireCube(const Vec3& center, const Vec3& size);
    static void DrawWireSphere(const Vec3& center, float radius);

    // Queued line end points and their colours (two per line).
    static const std::vector<Vec3>& points();
    static const std::vector<Color>& colors();
    static size_t lineCount() { return points().size() / 2; }
    static void Clear();
};

class Material;
class Mesh;

// Draws the queued lines into the bound target; one per render module, which owns its mesh
// and material.
class GizmoLines {
public:
    GizmoLines();
    ~GizmoLines();
    void Draw();

private:
    std::shared_ptr<Material> material_;
    std::shared_ptr<Mesh> mesh_;
    std::vector<Vec3> points_;  // scratch, swapped into the mesh
    std::vector<Color> colors_;
    std::vector<uint32_t> indices_;
};

}  // namespace zel
