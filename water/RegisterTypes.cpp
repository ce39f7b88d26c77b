/*
 * Enters the water component classes in the shared type registry, each under a string equal to its
 * class name.
 */
#include "water/RegisterTypes.h"

#include "engine/scene/TypeRegistry.h"
#include "water/CameraController.h"
#include "water/CausticRenderer.h"
#include "water/DragController.h"
#include "water/FloatingBall.h"
#include "water/LiquidSampleCamera.h"
#include "water/LiquidSampleObject.h"
#include "water/LiquidSimulator.h"
#include "water/ReflectCamera.h"
#include "water/SunLight.h"
#include "water/WaterVolumeLightRenderer.h"

namespace zel {

// A new water component needs both its header above and a line here. The registry is held by
// reference, so the entries go into the shared one and not a copy.
void RegisterWaterTypes() {
    TypeRegistry& r = TypeRegistry::Get();
    r.Add<CameraController>("CameraController");
    r.Add<CausticRenderer>("CausticRenderer");
    r.Add<DragController>("DragController");
    r.Add<FloatingBall>("FloatingBall");
    r.Add<LiquidSampleCamera>("LiquidSampleCamera");
    r.Add<LiquidSampleObject>("LiquidSampleObject");
    r.Add<LiquidSimulator>("LiquidSimulator");
    r.Add<ReflectCamera>("ReflectCamera");
    r.Add<SunLight>("SunLight");
    r.Add<WaterVolumeLightRenderer>("WaterVolumeLightRenderer");
}

}  // namespace zel
