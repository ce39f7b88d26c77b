// Canvas scaling to the screen.
#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/run/World.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/UiModule.h"

namespace zel {

// The smaller of the two axis ratios wins: a 1080x2400 screen against a 1080x1920 reference gives
// min(1, 1.25) = 1, so CanvasSize yields 1080x2400 units. A zero or negative size on either side
// gives 0, which CanvasSize tests before it divides.
float Canvas::ScaleFactor(Vec2 screen, Vec2 reference) {
    if (reference.x <= 0 || reference.y <= 0 || screen.x <= 0 || screen.y <= 0) return 0.0f;
    return std::min(screen.x / reference.x, screen.y / reference.y);
}

Vec2 Canvas::CanvasSize(Vec2 screen, Vec2 reference) {
    float s = ScaleFactor(screen, reference);
    return s > 0 ? screen / s : Vec2{0.0f};
}

UiRect Canvas::RootRect(Vec2 screen, Vec2 reference) {
    UiRect r;
    r.space.origin = Vec2{0.0f};
    r.space.scale = Vec2{ScaleFactor(screen, reference)};
    r.min = Vec2{0.0f};
    r.size = CanvasSize(screen, reference);
    return r;
}

void Canvas::OnCreate() {
    world().Module<UiModule>().AddCanvas(*this);
}

void Canvas::OnDestroy() {
    // Removal looks the module up with FindModule and accepts null, so destroying a canvas does
    // nothing here once the module is gone.
    if (auto* ui = world().FindModule<UiModule>()) ui->RemoveCanvas(*this);
}

ZEL_COMPONENT(Canvas) {
    r.Field("referenceResolution", &Canvas::referenceResolution);
    r.Field("sortingOrder", &Canvas::sortingOrder);
}

}  // namespace zel
