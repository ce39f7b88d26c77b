// Root of an interface tree: a reference resolution scaled to fit the screen.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/ui/RectTransform.h"

namespace zel {

class Canvas : public Component {
public:
    static void Describe(TypeBuilder<Canvas>& r);
    // Portrait phone layout; the whole reference area stays visible on any window shape.
    Vec2 referenceResolution{1080.0f, 1920.0f};
    // Canvases draw in increasing order (later ones on top and first to get the pointer).
    int sortingOrder = 0;

    // Screen pixels per canvas unit: the largest scale at which the reference area fits.
    static float ScaleFactor(Vec2 screenPixels, Vec2 reference);
    // The canvas covers the whole screen: its size in canvas units is at least the reference
    // size on both axes, larger on the axis where the screen's shape differs.
    static Vec2 CanvasSize(Vec2 screenPixels, Vec2 reference);
    // The root rectangle children lay out in: canvas units, mapped to pixels from the
    // screen's lower-left corner.
    static UiRect RootRect(Vec2 screenPixels, Vec2 reference);
    UiRect RootRect(Vec2 screenPixels) const { return RootRect(screenPixels, referenceResolution); }

    // A scene with a canvas gets the interface module (pointer routing and drawing).
    void OnCreate() override;
    void OnDestroy() override;
};

}  // namespace zel
