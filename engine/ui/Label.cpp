// Label registration and its style.
#include "engine/ui/Label.h"

#include "engine/scene/Transform.h"

namespace zel {

Vec3 Label::scale() const {
    return transform().localScale();
}
// RectTransform::Resolve multiplies this x and y into the element's space, so objects laid out
// below the label scale with it.
void Label::SetScale(const Vec3& s) {
    transform().SetLocalScale(s);
}

// Gathers what Font::Layout needs. The outline is left out: the renderer reads it from the label
// and draws it from the same laid-out glyphs.
TextStyle Label::style() const {
    TextStyle s;
    s.fontSize = fontSize;
    s.color = color;
    s.alignment = alignment;
    s.wrap = wrap;
    s.richText = richText;
    s.lineSpacing = lineSpacing;
    return s;
}

ZEL_COMPONENT(Label) {
    DescribeGraphic(r);
    r.Field("text", &Label::text);
    r.Field("fontSize", &Label::fontSize);
    r.Field("alignment", &Label::alignment);
    r.Field("wrap", &Label::wrap);
    r.Field("richText", &Label::richText);
    r.Field("lineSpacing", &Label::lineSpacing);
    r.Field("outlineColor", &Label::outlineColor);
    r.Field("outlineWidth", &Label::outlineWidth);
    r.Method("SetText", &Label::SetText);
}

}  // namespace zel
