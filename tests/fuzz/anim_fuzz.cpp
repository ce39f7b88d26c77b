// Animation clips and controllers: parsed, and a controller that reads is played for a few frames
// so its clips' poses and events run too.
#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/scene/ContentFile.h"
#include "engine/scene/GameObject.h"
#include "tests/fuzz/FuzzWorld.h"

using namespace zel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& world = fuzz::TheWorld();
    Json j;
    std::string error;
    if (!ContentFile::ParseJson(fuzz::Text(data, size), "fuzz.json", j, error)) return 0;
    if (!AnimationClip::FromJson(j, error)) fuzz::Require(!error.empty());
    error.clear();
    auto controller = AnimatorController::FromJson(world, j, error);
    if (!controller) {
        fuzz::Require(!error.empty());
        return 0;
    }
    GameObject* rig = world.scene().CreateGameObject("rig");
    rig->AddComponent<Animator>()->SetController(controller);
    world.Step(1.0f / 60, 2);
    world.Step(0.5f);
    world.scene().Clear();
    return 0;
}
