// Physics components described in scene data: every designer field reaches the simulation.
#include <gtest/gtest.h>

#include "PhysicsScene.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/HingeJoint.h"
#include "engine/scene/SceneLoader.h"

using namespace zel;
using test::kStep;

namespace {

// Builds physics objects from JSON scene text in a headless app and checks what the components
// hold and how they move. Load parses the text into a description and builds the world from it; a
// failed parse skips the build, and error is filled for the caller to print. One test reads fields
// back and then steps the simulation, the other gives a field the wrong type and looks for its
// path in the error.
bool Load(test::HeadlessApp& app, const std::string& text, std::string& error) {
    SceneDesc desc;
    return SceneLoader::ParseText(app.world(), text, "physics.json", false, desc, error) &&
           SceneLoader::Build(app.world(), desc, {}, nullptr, error);
}

}  // namespace

TEST(SceneData, BodiesCollidersAndJointsFromAScene) {
    test::HeadlessApp app;
    std::string error;
    // An assertion, not an expectation: the lookups below dereference their results without a null
    // check.
    ASSERT_TRUE(Load(app, R"({"objects": [
      {"name": "floor", "transform": {"position": [0, -0.5, 0]},
       "components": [{"type": "BoxCollider", "size": [10, 1, 10]}]},
      {"name": "zone", "transform": {"position": [0, 3, 0]},
       "components": [{"type": "BoxCollider", "isTrigger": true, "center": [0, 0.5, 0]},
                      {"type": "SphereCollider", "radius": 2, "enabled": false}]},
      {"name": "hip", "id": "hip", "transform": {"position": [0, 5, 0]},
       "components": [
         {"type": "Rigidbody", "mass": 2, "drag": 0.5, "angularDrag": 1, "useGravity": true,
          "isKinematic": false, "interpolation": 1, "collisionDetectionMode": 2,
          "constraints": 14},
         {"type": "CapsuleCollider", "radius": 0.2, "height": 1, "direction": 1}],
       "children": [
         {"name": "leg", "transform": {"position": [0, -0.9, 0]},
          "components": [
            {"type": "Rigidbody", "mass": 1},
            {"type": "SphereCollider", "radius": 0.2},
            {"type": "HingeJoint", "connectedBody": {"ref": "hip"}, "anchor": [0, 0.45, 0],
             "axis": [1, 0, 0], "useLimits": true, "minAngle": -30, "maxAngle": 30,
             "enableCollision": false}]}]}
    ]})",
                     error))
        << error;
    GameObject* hip = app.scene().Find("hip");
    auto* rb = hip->GetComponent<Rigidbody>();
    EXPECT_EQ(rb->mass, 2.0f);
    EXPECT_EQ(rb->interpolation, RigidbodyInterpolation::Interpolate);
    EXPECT_EQ(rb->collisionDetectionMode, CollisionDetectionMode::ContinuousSpeculative);
    // The scene gives the number 14, which is 2 + 4 + 8: three bits, one for each position axis.
    EXPECT_EQ(rb->constraints, static_cast<uint32_t>(kFreezePosition));
    auto* hinge = app.scene().Find("leg")->GetComponent<HingeJoint>();
    // The scene names an object by its id, yet the joint must end up with the Rigidbody on that
    // object.
    EXPECT_EQ(hinge->connectedBody, rb);
    EXPECT_FALSE(app.scene().Find("zone")->GetComponent<SphereCollider>()->enabled());
    app.Step(kStep, 100);
    // All position axes frozen: the hip hangs where it was, the leg swings from it.
    EXPECT_EQ(hip->transform().position(), Vec3(0, 5, 0));
    // The leg starts at 5 - 0.9 = 4.1, so its anchor is at 4.1 + 0.45 = 4.55. A working hinge
    // holds that point there however the leg turns.
    Vec3 top = app.scene().Find("leg")->transform().TransformPoint({0, 0.45f, 0});
    EXPECT_LT(glm::length(top - Vec3(0, 4.55f, 0)), 0.05f);
}

TEST(SceneData, WrongValueNamesTheField) {
    test::HeadlessApp app;
    std::string error;
    EXPECT_FALSE(Load(app, R"({"objects": [{"name": "a", "components": [
      {"type": "Rigidbody", "mass": "heavy"}]}]})",
                      error));
    // The path reads as first object, first component, field mass, after the file name that Load
    // passed in.
    EXPECT_NE(error.find("physics.json: /objects/0/components/0/mass"), std::string::npos) << error;
}
