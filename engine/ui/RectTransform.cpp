// Anchor and pivot layout of interface rectangles.
#include "engine/ui/RectTransform.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/TypeRegistry.h"

namespace zel {

// Inverse of Map. On false, local is left untouched, and ContainsScreen then reports no hit, so a
// collapsed element never catches the pointer.
bool UiSpace::Unmap(const Vec2& px, Vec2& local) const {
    if (scale.x == 0.0f || scale.y == 0.0f) return false;
    local = (px - origin) / scale;
    return true;
}

bool UiRect::ContainsScreen(const Vec2& px) const {
    Vec2 local;
    return space.Unmap(px, local) && ContainsLocal(local);
}

// A negative scale swaps the mapped corners, hence the minimum per axis: origin 100, scale -1 and
// local -50 to 50 map to 150 and 50, and this returns 50.
Vec2 UiRect::ScreenMin() const {
    return glm::min(space.Map(min), space.Map(Max()));
}
Vec2 UiRect::ScreenMax() const {
    return glm::max(space.Map(min), space.Map(Max()));
}

Vec2 RectTransform::anchoredPosition() const {
    const Vec3& p = transform().localPosition();
    return {p.x, p.y};
}

void RectTransform::SetAnchoredPosition(Vec2 p) {
    Vec3 lp = transform().localPosition();
    transform().SetLocalPosition({p.x, p.y, lp.z});
}

Vec2 RectTransform::scale() const {
    const Vec3& s = transform().localScale();
    return {s.x, s.y};
}

void RectTransform::SetScale(Vec2 s) {
    transform().SetLocalScale({s.x, s.y, transform().localScale().z});
}

void RectTransform::Set(Vec2 aMin, Vec2 aMax, Vec2 pivotValue, Vec2 size, Vec2 position) {
    anchorMin = aMin;
    anchorMax = aMax;
    pivot = pivotValue;
    sizeDelta = size;
    SetAnchoredPosition(position);
}

UiRect RectTransform::Resolve(const UiRect& parent) const {
    Vec2 anchorLo = parent.min + parent.size * anchorMin;
    Vec2 anchorHi = parent.min + parent.size * anchorMax;
    Vec2 size = (anchorHi - anchorLo) + sizeDelta;
    Vec2 pivotInParent = anchorLo + (anchorHi - anchorLo) * pivot + anchoredPosition();
    UiRect r;
    // Mapped through the parent's space, so the parent's scale also stretches this offset.
    r.space.origin = parent.space.Map(pivotInParent);
    r.space.scale = parent.space.scale * scale();
    r.size = size;
    // Puts the pivot at local 0, so scaling grows the element about its pivot.
    r.min = -size * pivot;
    return r;
}

ZEL_COMPONENT(RectTransform) {
    r.Field("anchorMin", &RectTransform::anchorMin);
    r.Field("anchorMax", &RectTransform::anchorMax);
    r.Field("pivot", &RectTransform::pivot);
    r.Field("sizeDelta", &RectTransform::sizeDelta);
    // A property, since the value is kept in the Transform and has to go through the setter.
    r.Property("anchoredPosition", &RectTransform::SetAnchoredPosition);
}

}  // namespace zel
