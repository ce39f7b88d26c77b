// A text label: text (with colour and size tags), font size, colour, alignment in its
// rectangle. Disabling the component hides it; its scale is its object's scale.
#pragma once

#include <string>

#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"

namespace zel {

class Label : public Graphic {
public:
    static void Describe(TypeBuilder<Label>& r);
    Label() { raycastTarget = false; }  // text on a button must not hide the button

    std::string text;
    float fontSize = 48.0f;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool wrap = true;
    bool richText = true;
    float lineSpacing = 1.0f;
    // An outline of this width (canvas units) drawn round every glyph, under the text, so the
    // text reads on any background. A clear colour or width 0 draws none.
    Color outlineColor = Color(0, 0, 0, 0);
    float outlineWidth = 0.0f;

    void SetText(std::string t) { text = std::move(t); }
    Vec3 scale() const;
    void SetScale(const Vec3& s);
    TextStyle style() const;
};

}  // namespace zel
