// Toast: a short notice on screen ("No mail app here..."), shown for a few seconds of real time
// and faded out.
#pragma once

#include <string>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace zel {

class Label;
class Image;

class Toast : public Component {
public:
    static void Describe(TypeBuilder<Toast>& r);
    Ref<Label> text;
    Ref<Image> background;
    float showTime = 2.6f;  // seconds in full view
    float fadeTime = 0.4f;

    void Show(const std::string& _text);
    bool isShowing() const { return shownFor_ >= 0.0f; }

    void Update() override;

private:
    void SetAlpha(float a);
    float shownFor_ = -1.0f;  // -1: hidden
    float textAlpha_ = 1.0f, backgroundAlpha_ = 1.0f;
};

}  // namespace zel
