/*
 * Enters the interface's component types in the type registry under the names given here; Graphic,
 * their shared base, gets no entry of its own.
 */
#include "engine/ui/RegisterTypes.h"

#include "engine/scene/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"

namespace zel {

void RegisterUiTypes() {
    TypeRegistry& r = TypeRegistry::Get();
    r.Add<Button>("Button");
    r.Add<Canvas>("Canvas");
    r.Add<Image>("Image");
    r.Add<Label>("Label");
    r.Add<RectTransform>("RectTransform");
}

}  // namespace zel
