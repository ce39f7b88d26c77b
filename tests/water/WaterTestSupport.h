// Shared pieces of the water tests: a water object built from scene data, as a designer sets it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneLoader.h"
#include "support/HeadlessApp.h"
#include "water/LiquidSimulator.h"

namespace zel::test {

// An object "Water" at `position` whose simulator covers 10 × 6 units, 2 deep, on 64² texels;
// `fields` (", \"name\": value" pairs) adds to or overrides the simulator's values, and
// `components` adds components after it.
inline LiquidSimulator* BuildWater(HeadlessApp& app, const std::string& fields = "",
                                   const std::string& position = "[0, 0, 0]",
                                   const std::string& components = "") {
    const std::string text = R"({"objects": [{"name": "Water", "transform": {"position": )" +
                             position + R"(}, "components": [{"type": "LiquidSimulator",
        "geometryCellSize": 0.5, "liquidWidth": 10, "liquidLength": 6, "liquidDepth": 2,
        "heightMapSize": 64, "m_Viscosity": 1, "m_Velocity": 0.5, "m_ForceFactor": 0.1,
        "m_LiquidMaterial": "builtin:default")" +
                             fields + "}" + components + "]}]}";
    SceneDesc desc;
    std::string error;
    EXPECT_TRUE(SceneLoader::ParseText(app.world(), text, "water.json", false, desc, error) &&
                SceneLoader::Build(app.world(), desc, {}, nullptr, error))
        << error;
    GameObject* go = app.scene().Find("Water");
    return go ? go->GetComponent<LiquidSimulator>() : nullptr;
}

}  // namespace zel::test
