// Scene-data fields of the environment settings.
#include "engine/render/RenderSettings.h"

#include "engine/render/RenderModule.h"
#include "engine/run/World.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeRegistry.h"

namespace zel {

RenderSettings::~RenderSettings() {
    // Registered means enabled on an object, so the object and its world are still there.
    if (registered_)
        if (auto* m = gameObject().world().FindModule<RenderModule>()) m->Unregister(*this);
}

void RenderSettings::OnEnable() {
    if (registered_) return;
    world().Module<RenderModule>().Register(*this);
    registered_ = true;
}

void RenderSettings::OnDisable() {
    if (!registered_) return;
    world().Module<RenderModule>().Unregister(*this);
    registered_ = false;
}

ZEL_COMPONENT(RenderSettings) {
    r.Field("ambientLight", &RenderSettings::ambientLight);
    r.Field("fog", &RenderSettings::fog);
    r.Field("fogColor", &RenderSettings::fogColor);
    r.Field("fogStartDistance", &RenderSettings::fogStartDistance);
    r.Field("fogEndDistance", &RenderSettings::fogEndDistance);
}

}  // namespace zel
