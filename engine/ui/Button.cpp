// Button calls by name through the registry.
#include "engine/ui/Button.h"

#include "engine/core/Log.h"
#include "engine/run/World.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UiModule.h"

namespace zel {
namespace {

// Carries out a button's stored calls, each naming an object, a method and optionally a component
// type. Click looks up the receiver on the target at that moment and calls the method through the
// type registry; a call that fails is logged and the next one still runs. OnEnable restarts the
// waiting time and the once-per-show state, which Pressable reads and Click updates.
bool IsOfType(const Component& c, const std::string& name) {
    return c.type() && c.type()->name == name;
}

// With a component name, the first component of exactly that type is taken, even if it lacks the
// method; without one, the first whose type has the method. Components without a type or about to
// be destroyed are passed over.
Component* FindReceiver(GameObject& go, const ButtonCall& call) {
    for (auto& c : go.components()) {
        if (!c->type() || c->IsDestroyPending()) continue;
        if (!call.component.empty() ? IsOfType(*c, call.component)
                                    : c->type()->FindMethod(call.method) != nullptr)
            return c.get();
    }
    return nullptr;
}

}  // namespace

void Button::OnEnable() {
    shownAt_ = world().time.unscaledTime;
    acted_ = false;
    world().Module<UiModule>().AddElement(*this);
}

// With ignoreAfterShown at 0.5, a button enabled at 10.0 becomes pressable at 10.5. Click itself
// tests only the once-per-show rule, so its caller has to ask here for the rest.
bool Button::Pressable() const {
    if (!enabled() || !interactable || IsDestroyPending()) return false;
    if (oncePerShow && acted_) return false;
    // Unscaled: a paused game's buttons still count their time.
    return world().time.unscaledTime - shownAt_ >= ignoreAfterShown;
}

void Button::OnDisable() {
    // The module may be absent, and then there is no list to leave.
    if (auto* ui = world().FindModule<UiModule>()) ui->RemoveElement(*this);
}

void Button::OnDestroy() {
    if (auto* ui = world().FindModule<UiModule>()) ui->RemoveElement(*this);
}

void Button::Bind(GameObject& target, std::string method, MethodArg arg, std::string component) {
    // An empty component name leaves the choice of receiver to the method name at click time.
    onClick.push_back(
        {Ref<GameObject>(&target), std::move(component), std::move(method), std::move(arg)});
}

void Button::Click() {
    if (oncePerShow && acted_) return;
    // Set before the calls run, so with oncePerShow a call that clicks this button again has no
    // effect.
    acted_ = true;
    // Index loop: a call may add bindings (they run from the next click on).
    const size_t n = onClick.size();
    // The second bound covers a call that removes bindings while the loop runs.
    for (size_t i = 0; i < n && i < onClick.size(); ++i) {
        // Taken by value, because changing onClick during the call would invalidate a reference
        // into it.
        ButtonCall call = onClick[i];
        GameObject* go = call.target.get();
        if (!go) {
            Log::Warning("button '" + gameObject().name + "': the target of call '" + call.method +
                         "' is gone");
            continue;
        }
        Component* c = FindReceiver(*go, call);
        if (!c || !TypeRegistry::Call(*c, call.method, call.arg))
            Log::Warning("button '" + gameObject().name + "': object '" + go->name + "' has no " +
                         (call.component.empty() ? "component" : "'" + call.component + "'") +
                         " with a method '" + call.method + "'");
    }
    // Listeners run after the stored calls, whether or not those succeeded.
    listeners_.Invoke();
}

bool FieldCodec<ButtonCall>::Read(const Json& j, ButtonCall& v, LoadContext& ctx,
                                  std::string& err) {
    if (!j.is_object()) return err = "expected a call {\"target\", \"method\"}", false;
    if (!j.contains("method") || !j["method"].is_string() || j["method"].get<std::string>().empty())
        return err = "method: expected a method name", false;
    v.method = j["method"].get<std::string>();
    if (j.contains("component")) {
        if (!j["component"].is_string()) return err = "component: expected a type name", false;
        v.component = j["component"].get<std::string>();
        // An unknown component type is refused at load, while a method missing from the target
        // shows up only as a warning on click.
        if (!TypeRegistry::Get().Find(v.component))
            return err = "component: no component type '" + v.component + "'", false;
    }
    v.arg = {};
    if (j.contains("arg")) {
        const Json& a = j["arg"];
        // Integers are tested first because is_number accepts them too: 3 is stored as an int, 3.0
        // as a float. A boolean becomes 1 or 0, and null leaves the argument empty.
        if (a.is_number_integer())
            v.arg = a.get<int>();
        else if (a.is_number())
            v.arg = a.get<float>();
        else if (a.is_string())
            v.arg = a.get<std::string>();
        else if (a.is_boolean())
            v.arg = a.get<bool>() ? 1 : 0;
        else if (!a.is_null())
            return err = "arg: expected a number, a string or a boolean", false;
    }
    if (!j.contains("target")) return err = "target: expected an object reference", false;
    if (!FieldCodec<Ref<GameObject>>::Read(j["target"], v.target, ctx, err)) {
        err = "target: " + err;
        return false;
    }
    return true;
}

ZEL_COMPONENT(Button) {
    r.Field("onClick", &Button::onClick);
    r.Field("interactable", &Button::interactable);
    r.Field("pressedTint", &Button::pressedTint);
    r.Field("ignoreAfterShown", &Button::ignoreAfterShown);
    r.Field("oncePerShow", &Button::oncePerShow);
    // Registering Click lets another button's call trigger this one by name.
    r.Method("Click", &Button::Click);
}

}  // namespace zel
