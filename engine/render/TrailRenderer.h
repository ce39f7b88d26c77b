// A ribbon behind a moving object: the object's positions of the last `time` seconds, at least
// `minVertexDistance` apart, drawn from `startWidth` and `startColor` at the object to
// `endWidth` and `endColor` at the oldest point.
#pragma once

#include <memory>
#include <vector>

#include "engine/render/Renderer.h"

namespace zel {

class Mesh;

class TrailRenderer : public Renderer {
public:
    static void Describe(TypeBuilder<TrailRenderer>& r);
    TrailRenderer();
    ~TrailRenderer() override;

    float time = 1.0f;
    float startWidth = 0.5f;
    float endWidth = 0.0f;
    Color startColor = Color::White();
    Color endColor{1, 1, 1, 0};
    float minVertexDistance = 0.1f;
    bool emitting = true;

    // Forgets every recorded point (an object that jumps does not draw a streak).
    void Clear();
    int positionCount() const { return static_cast<int>(points_.size()); }
    Vec3 GetPosition(int i) const { return points_[static_cast<size_t>(i)].position; }

    void OnCreate() override;
    void OnEnable() override;
    void LateUpdate() override;
    Mesh* drawMesh() override;
    Mat4 drawMatrix() const override { return Mat4(1.0f); }
    Bounds bounds() const override { return bounds_; }
    void PrepareDraw() override;

private:
    struct Point {
        Vec3 position;
        double time;
    };
    void ReserveForTime();
    std::vector<Point> points_;  // oldest first
    std::unique_ptr<Mesh> mesh_;
    std::vector<Vec3> verts_, dirs_;
    std::vector<Vec4> widths_;
    std::vector<Color> colors_;
    std::vector<Vec2> uvs_;
    std::vector<uint32_t> indices_;
    Bounds bounds_;
};

}  // namespace zel
