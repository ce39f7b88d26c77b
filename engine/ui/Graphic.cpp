// Images and labels join the interface's element list while they are enabled.
#include "engine/ui/Graphic.h"

#include "engine/run/World.h"
#include "engine/ui/UiModule.h"

namespace zel {

void Graphic::OnEnable() {
    world().Module<UiModule>().AddElement(*this);
}

void Graphic::OnDisable() {
    if (auto* ui = world().FindModule<UiModule>()) ui->RemoveElement(*this);
}

void Graphic::OnDestroy() {
    if (auto* ui = world().FindModule<UiModule>()) ui->RemoveElement(*this);
}

}  // namespace zel
