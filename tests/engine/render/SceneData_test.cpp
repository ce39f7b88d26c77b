// Scene data that names cameras, built-in meshes and materials draws what it says, and a bad
// asset name is an error naming where it is.
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "engine/platform/Screen.h"
#include "engine/scene/SceneLoader.h"

using namespace zel;
using namespace zel::test;

namespace {

// Box gives no position, so the centre-pixel check relies on the default placement putting it
// straight ahead of the camera. The camera names no target texture, so it draws to the screen.
const char* kScene = R"({"objects": [
  {"name": "Main Camera", "transform": {"position": [0, 0, -3]},
   "components": [{"type": "Camera", "backgroundColor": [0, 0, 0, 1], "fieldOfView": 40}]},
  {"name": "Sun", "components": [{"type": "Light", "intensity": 0.8}]},
  {"name": "Box", "components": [{"type": "MeshFilter", "mesh": "builtin:cube"},
                                 {"type": "MeshRenderer", "material": "builtin:default"}]}
]})";

TEST(SceneData, CameraAndBuiltinMeshDrawToTheScreen) {
    HeadlessApp app;
    // Besides setting the screen size, this makes the shared GLES device current in place of the
    // null device, so it must come before anything is drawn or read back.
    UseGpuDisplaySize(app.world());
    SceneDesc desc;
    std::string error;
    ASSERT_TRUE(SceneLoader::ParseText(app.world(), kScene, "render.json", false, desc, error))
        << error;
    // Parsing only fills `desc`; the objects come from this call, and the step after it draws
    // them.
    ASSERT_TRUE(SceneLoader::Build(app.world(), desc, {}, nullptr, error)) << error;
    app.Step();
    int w = Screen::width(), h = Screen::height();
    // A null target reads the screen itself; at 64×64 this is pixel (32, 32).
    Color centre = ReadPixel(nullptr, w / 2, h / 2);
    EXPECT_GT(centre.r, 0.9f) << "white cube, lit head-on";
    // A pixel near the corner shows that the cube does not fill the view.
    EXPECT_LT(ReadPixel(nullptr, 1, 1).r, 0.02f) << "black background";
}

TEST(SceneData, UnknownBuiltinMeshNamesTheField) {
    HeadlessApp app;
    SceneDesc desc;
    std::string error;
    const char* bad = R"({"objects": [{"name": "Box", "components": [
        {"type": "MeshFilter", "mesh": "builtin:teapot"}]}]})";
    // The bad name must fail at parsing, before any Build, so this test needs no GPU display.
    EXPECT_FALSE(SceneLoader::ParseText(app.world(), bad, "bad.json", false, desc, error));
    EXPECT_NE(error.find("bad.json"), std::string::npos) << error;
    EXPECT_NE(error.find("builtin:teapot"), std::string::npos) << error;
}

}  // namespace
