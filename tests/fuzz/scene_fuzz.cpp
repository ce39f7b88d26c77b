// Scene and template files: read as both, and what reads is built into the scene and torn down.
#include "engine/scene/SceneLoader.h"
#include "tests/fuzz/FuzzWorld.h"

using namespace zel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& world = fuzz::TheWorld();
    const std::string text = fuzz::Text(data, size);
    for (bool isTemplate : {false, true}) {
        SceneDesc desc;
        std::string error;
        if (!SceneLoader::ParseText(world, text, "fuzz.json", isTemplate, desc, error)) {
            fuzz::Require(!error.empty());
            continue;
        }
        std::vector<GameObject*> roots;
        if (SceneLoader::Build(world, desc, {}, &roots, error)) {
            world.Step(1.0f / 60);
        } else {
            fuzz::Require(!error.empty());
        }
        world.scene().Clear();
    }
    return 0;
}
