// Builds small interfaces in code for the interface tests.
#pragma once

#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiModule.h"
#include "support/HeadlessApp.h"

namespace zel::test {

inline GameObject* MakeCanvas(HeadlessApp& app, const char* name = "Canvas") {
    GameObject* go = app.Create(name);
    go->AddComponent<Canvas>();
    go->AddComponent<RectTransform>();
    return go;
}

inline GameObject* MakeElement(HeadlessApp& app, const char* name, GameObject* parent, Vec2 aMin,
                               Vec2 aMax, Vec2 pivot, Vec2 size, Vec2 pos = Vec2{0.0f}) {
    GameObject* go = app.Create(name, &parent->transform());
    go->AddComponent<RectTransform>()->Set(aMin, aMax, pivot, size, pos);
    return go;
}

// The resolved rectangle of the first item collected for `go`.
inline const UiRect* RectOf(UiModule& ui, const GameObject* go) {
    for (const auto& it : ui.items())
        if (&it.component->gameObject() == go) return &it.rect;
    return nullptr;
}

}  // namespace zel::test
