// A pressable element: a press and a release both on it run its bound calls in order. Calls
// name a method of a component on a target object and go through the component registry.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/CallbackList.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/TypeRegistry.h"

namespace zel {

struct ButtonCall {
    Ref<GameObject> target;
    std::string component;  // registered type name; empty: the first component with the method
    std::string method;
    MethodArg arg;
};

class Button : public Component {
public:
    static void Describe(TypeBuilder<Button>& r);
    std::vector<ButtonCall> onClick;
    bool interactable = true;
    // The button's own picture is multiplied by this while it is held down under the pointer.
    Color pressedTint{0.78f, 0.78f, 0.78f, 1.0f};
    // Presses in the first seconds (real time) after the button appears are not its own: the
    // second tap of a double tap on the button of the screen before.
    float ignoreAfterShown = 0.0f;
    // Acts once, then ignores presses until its screen is shown again.
    bool oncePerShow = false;

    // Whether a press now would count (enabled, interactable, past its guards).
    bool Pressable() const;

    // Runs every bound call, then the code listeners, in order.
    void Click();
    // For interfaces built in code.
    void AddListener(std::function<void()> f) { listeners_.Add(std::move(f)); }
    void Bind(GameObject& target, std::string method, MethodArg arg = {},
              std::string component = {});

    // While enabled, the button is on the interface module's list.
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    CallbackList<void()> listeners_;
    float shownAt_ = 0.0f;  // unscaled world time of the last OnEnable
    bool acted_ = false;    // clicked since it was last shown
};

template <>
struct FieldCodec<ButtonCall> {
    // {"target": {"ref": "..."}, "method": "Name", "component": "Type", "arg": 1}
    static bool Read(const Json& j, ButtonCall& v, LoadContext& ctx, std::string& err);
};

}  // namespace zel
