// Ray casts against 3D colliders and the 2D ray intersection used for picking.
#include <gtest/gtest.h>

#include "PhysicsScene.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Physics.h"

using namespace zel;
using test::kStep;

// Three unit boxes stand along +z, so their front faces lie half a unit before their centres: zone
// at 1.5, near at 4.5, far at 9.5. Each cast changes one filter and checks which face comes first.
TEST(Raycast, PicksTheNearerBoxSkipsMaskedLayersAndTriggersOnRequest) {
    test::HeadlessApp app;
    GameObject* near = test::MakeBox(app, "near", {0, 0, 5}, Vec3(1));
    GameObject* far = test::MakeBox(app, "far", {0, 0, 10}, Vec3(1));
    GameObject* zone = test::MakeBox(app, "zone", {0, 0, 2}, Vec3(1), true);
    near->SetLayer(3);
    app.Step(kStep);
    World& w = app.world();
    RaycastHit hit;

    // The direction has length 2, yet the expected distance is 4.5 and not 2.25: distances are in
    // world units, whatever the direction's length.
    ASSERT_TRUE(Physics::Raycast(w, {0, 0, 0}, {0, 0, 2}, hit, Physics::kInfinity,
                                 Physics::kDefaultRaycastLayers, QueryTriggers::Ignore));
    EXPECT_EQ(&hit.collider->gameObject(), near);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    EXPECT_NEAR(hit.point.z, 4.5f, 1e-4f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);

    // The mask clears bit 3, the layer given to near, so the ray passes through it and reaches
    // far.
    ASSERT_TRUE(Physics::Raycast(w, {0, 0, 0}, {0, 0, 1}, hit, Physics::kInfinity, ~(1u << 3),
                                 QueryTriggers::Ignore));
    EXPECT_EQ(&hit.collider->gameObject(), far);

    ASSERT_TRUE(Physics::Raycast(w, {0, 0, 0}, {0, 0, 1}, hit));  // triggers by default
    EXPECT_EQ(&hit.collider->gameObject(), zone);

    // The limit of 4 ends short of near's face at 4.5, and the zone at 1.5 is ignored as a
    // trigger.
    EXPECT_FALSE(Physics::Raycast(w, {0, 0, 0}, {0, 0, 1}, hit, 4.0f, Physics::kAllLayers,
                                  QueryTriggers::Ignore));
    EXPECT_FALSE(Physics::Raycast(w, {0, 0, 0}, {0, 0, -1}, hit));
    // Switched off: not hit, even before the next step.
    zone->SetActive(false);
    // Disables only the collider while its object stays active; the zone above went off as a whole
    // object. Both must drop out, leaving far.
    near->GetComponent<BoxCollider>()->SetEnabled(false);
    ASSERT_TRUE(Physics::Raycast(w, {0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(&hit.collider->gameObject(), far);
    // Moved or added since the last step: hit where it is now.
    far->transform().SetPosition({0, 0, 20});
    ASSERT_TRUE(Physics::Raycast(w, {0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 19.5f, 1e-3f);
    GameObject* late = test::MakeBox(app, "late", {0, 0, 30}, Vec3(1));
    // Cast from beyond, so late's face at 30.5 comes before far, now at 20.
    ASSERT_TRUE(Physics::Raycast(w, {0, 0, 40}, {0, 0, -1}, hit));
    EXPECT_EQ(&hit.collider->gameObject(), late);
}

// The arm has no body of its own and sits at world (3, 0, 5) under the root. A hit must name the
// collider's own object but the root's body. The body is kinematic so gravity does not move it
// during the step.
TEST(Raycast, HitsTheRightChildOfABody) {
    test::HeadlessApp app;
    GameObject* root = app.Create("root");
    root->transform().SetPosition({0, 0, 5});
    auto* rb = root->AddComponent<Rigidbody>();
    rb->isKinematic = true;
    root->AddComponent<SphereCollider>()->radius = 0.5f;
    GameObject* arm = test::MakeBox(app, "arm", {3, 0, 0}, Vec3(1), false, &root->transform());
    app.Step(kStep);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(app.world(), {3, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(&hit.collider->gameObject(), arm);
    EXPECT_EQ(hit.rigidbody, rb);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    ASSERT_TRUE(Physics::Raycast(app.world(), {0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(&hit.collider->gameObject(), root);
}

// 2D colliders are flat shapes at their object's z, so a ray along z measures the depth to that
// plane: 10 to the box, 15 to the circle.
TEST(RayIntersection2D, NearestFlatColliderWithinDistance) {
    test::HeadlessApp app;
    GameObject* box = app.Create("box");
    box->transform().SetPosition({2, 0, 0});
    box->transform().SetEulerAngles({0, 0, 45});
    box->AddComponent<BoxCollider2D>()->size = {2, 0.2f};
    GameObject* circle = app.Create("circle");
    circle->transform().SetPosition({-2, 1, 5});
    circle->AddComponent<CircleCollider2D>()->radius = 0.5f;
    World& w = app.world();
    RaycastHit2D hit;
    // Along the box's turned long side.
    ASSERT_TRUE(Physics::GetRayIntersection(w, {2.6f, 0.6f, -10}, {0, 0, 1}, hit));
    EXPECT_EQ(&hit.collider->gameObject(), box);
    EXPECT_NEAR(hit.distance, 10.0f, 1e-4f);
    // Mirrored across the box's centre line, this point lies about 0.85 from the long axis, well
    // outside the half thickness of 0.1.
    EXPECT_FALSE(Physics::GetRayIntersection(w, {2.6f, -0.6f, -10}, {0, 0, 1}, hit));
    // Offset (-0.3, 0.3) from the centre is about 0.42, inside the radius of 0.5.
    ASSERT_TRUE(Physics::GetRayIntersection(w, {-2.3f, 1.3f, -10}, {0, 0, 1}, hit));
    EXPECT_EQ(&hit.collider->gameObject(), circle);
    // The circle's plane is 15 away, past the limit of 14.
    EXPECT_FALSE(Physics::GetRayIntersection(w, {-2.3f, 1.3f, -10}, {0, 0, 1}, hit, 14.0f));
    // `~1u` leaves out layer 0, where the circle is because no layer was set.
    EXPECT_FALSE(Physics::GetRayIntersection(w, {-2.3f, 1.3f, -10}, {0, 0, 1}, hit,
                                             Physics::kInfinity, ~1u));
    EXPECT_FALSE(Physics::GetRayIntersection(w, {-2.3f, 1.3f, 10}, {0, 0, 1}, hit));  // behind
}
