// The once-per-reference set-up error.
#include "engine/scene/SetupCheck.h"

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TypeRegistry.h"

namespace zel {

namespace {

// "Root/Child/Object": names repeat (every trampoline is "Trampoline"), the path tells them apart.
std::string PathOf(const GameObject& go) {
    std::vector<const Transform*> chain;
    // Collected from the object up to its root, then read backwards to put the root first.
    for (const Transform* t = &go.transform(); t; t = t->parent()) chain.push_back(t);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!path.empty()) path += '/';
        path += (*it)->gameObject().name;
    }
    return path;
}

}  // namespace

void ReportMissing(const Component& owner, std::string_view what, int index) {
    std::string item(what);
    // The index is part of the key, so "points[0]" and "points[1]" are each reported once.
    if (index >= 0) item += "[" + std::to_string(index) + "]";
    GameObject& go = owner.gameObject();
    // Asked before the path and type are worked out, so repeated calls stay cheap and silent.
    if (!go.scene().FirstSetupReport(owner, item)) return;
    // A component without its own type info is looked up by its C++ type; if that finds nothing
    // either, the message says "component".
    const TypeInfo* type =
        owner.type() ? owner.type() : TypeRegistry::Get().FindByCpp(typeid(owner));
    Log::Error("scene set-up: object \"" + PathOf(go) + "\" (" + (type ? type->name : "component") +
               ") has no \"" + item + "\"");
}

}  // namespace zel
