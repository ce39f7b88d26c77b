// Layout rectangle of an interface element: anchors in the parent's rectangle, pivot, size.
// Position and scale live in the object's Transform so transform tweens move and scale it.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace zel {

// Maps an element's local coordinates (pivot at 0, unscaled) to screen pixels.
struct UiSpace {
    Vec2 origin{0.0f};
    Vec2 scale{1.0f};
    Vec2 Map(const Vec2& local) const { return origin + scale * local; }
    // False when a zero scale collapses the element.
    bool Unmap(const Vec2& px, Vec2& local) const;
};

// A resolved element: its space and its rectangle in local coordinates.
struct UiRect {
    UiSpace space;
    Vec2 min{0.0f};  // lower-left corner, local
    Vec2 size{0.0f};
    Vec2 Max() const { return min + size; }
    bool ContainsLocal(const Vec2& p) const {
        return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
    }
    bool ContainsScreen(const Vec2& px) const;
    // Pixel corners (lower-left, upper-right), for tests and clipping.
    Vec2 ScreenMin() const;
    Vec2 ScreenMax() const;
};

class RectTransform : public Component {
public:
    static void Describe(TypeBuilder<RectTransform>& r);
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 sizeDelta{100.0f, 100.0f};

    // Offset of the pivot from its anchor reference point, in the parent's units.
    Vec2 anchoredPosition() const;
    void SetAnchoredPosition(Vec2 p);
    Vec2 scale() const;
    void SetScale(Vec2 s);
    // Anchors, pivot and size together, for building interfaces in code.
    void Set(Vec2 aMin, Vec2 aMax, Vec2 pivotValue, Vec2 size, Vec2 position = Vec2{0.0f});

    // This element laid out inside its parent's resolved rectangle.
    UiRect Resolve(const UiRect& parent) const;
};

}  // namespace zel
