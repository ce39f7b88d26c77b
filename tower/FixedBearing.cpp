// The end point's bearing, kept in world space under a turning parent.
#include "tower/FixedBearing.h"

#include <cmath>

#include "engine/scene/TypeRegistry.h"

namespace zel {

void FixedBearing::OnCreate() {
    // Measured in the parent's frame, so it holds whether or not the parent has turned yet.
    const Vec3 local = transform().localPosition();
    distance_ = std::sqrt(local.x * local.x + local.z * local.z);
    height_ = local.y;
    Place();
}

void FixedBearing::Place() {
    Transform& t = transform();
    Transform* parent = t.parent();
    if (!parent) return;
    const float b = bearing * math::kPi / 180.0f;
    const Vec3 origin = parent->position();
    t.SetPosition(origin + Vec3(std::sin(b) * distance_, height_, std::cos(b) * distance_));
}

ZEL_COMPONENT(FixedBearing) {
    r.Field("bearing", &FixedBearing::bearing);
}

}  // namespace zel
