// What Image and Label share: a colour and whether the element catches the pointer.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

namespace zel {

class Graphic : public Component {
public:
    Color color = Color::White();
    // Catches presses (and so hides what lies below it from the pointer).
    bool raycastTarget = true;

    // While enabled, the element is on the interface module's list.
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
};

template <class T>
void DescribeGraphic(TypeBuilder<T>& r) {
    r.Field("color", &T::color);
    r.Field("raycastTarget", &T::raycastTarget);
}

}  // namespace zel
