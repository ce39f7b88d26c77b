// Light registration.
#include "engine/render/Light.h"

#include "engine/render/RenderModule.h"
#include "engine/run/World.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeRegistry.h"

namespace zel {

Light::~Light() {
    // Registered means enabled on an object, so the object and its world are still there.
    if (registered_)
        if (auto* m = gameObject().world().FindModule<RenderModule>()) m->Unregister(*this);
}

Light* Light::main() {
    World* w = World::CurrentOrNull();
    auto* m = w ? w->FindModule<RenderModule>() : nullptr;
    return m && !m->lights().empty() ? m->lights().front() : nullptr;
}

void Light::OnEnable() {
    if (registered_) return;
    world().Module<RenderModule>().Register(*this);
    registered_ = true;
}

void Light::OnDisable() {
    if (!registered_) return;
    world().Module<RenderModule>().Unregister(*this);
    registered_ = false;
}

ZEL_COMPONENT(Light) {
    r.Field("color", &Light::color);
    r.Field("intensity", &Light::intensity);
}

}  // namespace zel
