// Scene-data fields of the environment settings.
#include "engine/render/RenderSettings.h"

#include "engine/render/RenderModule.h"
#include "engine/run/World.h"
#include "engine/scene/TypeRegistry.h"

namespace zel {

RenderSettings::~RenderSettings() {
    if (registered_)
        if (World* w = World::CurrentOrNull())
            if (auto* m = w->FindModule<RenderModule>()) m->Unregister(*this);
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
