// An upright solid cylinder drawn whole and opaque by its object's renderer (a tower's column):
// a camera skips the renderers it wholly hides, whose every pixel would fail the depth test
// anyway. The shape is in the object's own space, so the transform sizes it; it must lie inside
// the surface the renderer draws (for a many-sided column: the radius of its flat faces'
// midpoints), and its ends count only when `capped` says the renderer closes them.
//
// It hides nothing from a camera unless all of this holds, so nothing that could show a pixel is
// skipped: a perspective camera without a replacement shader, drawing with a depth buffer, whose
// eye is outside the renderer's bounds, within the cylinder's height unless it is capped, and
// farther from it than the near plane reaches; the renderer enabled, in the camera's layers,
// upright, drawn opaque with depth written and its faces towards the eye kept; the hidden
// renderer depth-tested, every corner of its bounds behind the same cylinder. Each camera asks
// from its own eye.
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace zel {

class Camera;
class Renderer;

class CylinderOccluder : public Component {
public:
    static void Describe(TypeBuilder<CylinderOccluder>& r);
    ~CylinderOccluder() override;

    Vec3 center{0.0f};    // the middle of the axis
    float radius = 0.5f;  // across the object's x and z
    float height = 2.0f;  // along the object's y
    // Whether the renderer closes both ends too, so that it hides things from above and below.
    bool capped = false;

    void OnEnable() override;
    void OnDisable() override;

private:
    bool registered_ = false;
};

// What hides things from one camera render, in world space.
class OccluderSet {
public:
    // Starts a camera render: the occluders that may hide things from `cam` are gathered when
    // first asked (most renderers are not asked without a GPU).
    void Begin(const Camera& cam, const std::vector<CylinderOccluder*>& occluders);
    // Whether `r`, inside world box `b`, cannot show a pixel: the box lies wholly behind one
    // occluder and every pass of `r` is depth-tested.
    bool Hides(const Renderer& r, const Bounds& b);

private:
    struct Cylinder {
        float x, z, radius2, y0, y1;
    };
    void Gather();
    bool Behind(const Cylinder& c, const Vec3& p) const;

    const Camera* camera_ = nullptr;
    const std::vector<CylinderOccluder*>* occluders_ = nullptr;
    Vec3 eye_{0.0f};
    std::vector<Cylinder> cylinders_;
};

}  // namespace zel
