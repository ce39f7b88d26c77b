// Shape sizes, centres and scale, read back with downward rays; mesh colliders in motion.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "PhysicsScene.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Mesh.h"

using namespace zel;
using test::kStep;

namespace {

// Checks the geometry that colliders give the simulation, mostly by casting rays straight down and
// comparing the height they meet. A table covers boxes, spheres, capsules and meshes, each in a
// world of its own. Further tests drop a convex hull on a triangle mesh floor and follow how
// colliders built from one Mesh share vertices until that mesh changes. The flat quad here, 4 by 4
// around the origin at height 0, serves as floor and as the base for raised copies.
const std::vector<Vec3> kQuad{{-2, 0, -2}, {2, 0, -2}, {2, 0, 2}, {-2, 0, 2}};
// The winding makes both triangles face up: for 0, 2, 1 the edges (4, 0, 4) and (4, 0, 0) have the
// cross product (0, 16, 0).
const std::vector<uint32_t> kQuadTris{0, 2, 1, 0, 3, 2};

}  // namespace

TEST(Shapes, TopSurfaceFollowsSizeCentreAndScale) {
    struct Case {
        const char* name;
        std::function<void(GameObject&)> make;
        float top;  // world height a downward ray at x = z = 0 meets
    };
    const Case cases[] = {
        {"box",
         [](GameObject& g) {
             g.AddComponent<BoxCollider>()->size = {2, 1, 2};
         },
         0.5f},
        {"box scaled, off centre",
         [](GameObject& g) {
             // Scale must act on the centre as well as the size: 2 * (0.25 + 0.5) = 1.5, where
             // scaling the size alone would give 1.25.
             g.transform().SetLocalScale({1, 2, 1});
             auto* c = g.AddComponent<BoxCollider>();
             c->center = {0, 0.25f, 0};
             c->size = {2, 1, 2};
         },
         2.0f * (0.25f + 0.5f)},
        {"sphere scaled",
         [](GameObject& g) {
             // Only x is scaled, yet the sphere stays round and grows upward too: 0.5 * 2 = 1.
             g.transform().SetLocalScale({2, 1, 1});
             g.AddComponent<SphereCollider>()->radius = 0.5f;
         },
         1.0f},
        {"capsule along y",
         [](GameObject& g) {
             auto* c = g.AddComponent<CapsuleCollider>();
             c->radius = 0.25f;
             // Height is the full length with the round ends included, so the top is 3 / 2 = 1.5
             // and not 1.75.
             c->height = 3;
         },
         1.5f},
        {"capsule along x",
         [](GameObject& g) {
             auto* c = g.AddComponent<CapsuleCollider>();
             c->radius = 0.25f;
             c->height = 3;
             // Lying along x, the capsule reaches only its radius upward.
             c->direction = 0;
         },
         0.25f},
        {"triangle mesh",
         [](GameObject& g) {
             g.transform().SetLocalPosition({0, 0.3f, 0});
             g.AddComponent<MeshCollider>()->SetMesh(kQuad, kQuadTris);
         },
         0.3f},
        {"convex mesh",
         [](GameObject& g) {
             auto* c = g.AddComponent<MeshCollider>();
             // Set before the mesh, which comes without triangle indices: the hull is built from
             // the points alone.
             c->convex = true;
             c->SetMesh({{-1, 0, -1}, {1, 0, -1}, {0, 0, 1}, {0, 0.8f, 0}}, {});
         },
         0.8f + 0.01f},  // hull margin
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case, so that no earlier shape stands in the way of the ray.
        test::HeadlessApp app;
        GameObject* go = app.Create("shape");
        c.make(*go);
        app.Step(kStep);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(app.world(), {0, 10, 0}, {0, -1, 0}, hit));
        EXPECT_NEAR(hit.point.y, c.top, 2e-3f);
        EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
    }
}

TEST(Shapes, ConvexMeshBodyLandsOnTriangleMeshFloor) {
    test::HeadlessApp app;
    app.Create("floor")->AddComponent<MeshCollider>()->SetMesh(kQuad, kQuadTris);
    GameObject* rock = app.Create("rock");
    rock->transform().SetPosition({0, 2, 0});
    auto* hull = rock->AddComponent<MeshCollider>();
    hull->convex = true;
    // The base lies 0.5 below the origin, so a rock at rest on the floor at height 0 has its
    // position at 0.5.
    hull->SetMesh({{-0.5f, -0.5f, -0.5f},
                   {0.5f, -0.5f, -0.5f},
                   {0.5f, -0.5f, 0.5f},
                   {-0.5f, -0.5f, 0.5f},
                   {0, 0.5f, 0}},
                  {});
    auto* log = rock->AddComponent<test::ContactLog>();
    rock->AddComponent<Rigidbody>();
    app.Step(kStep, 150);
    EXPECT_NEAR(rock->transform().position().y, 0.5f, 0.05f);
    // The rock stays on the floor for many steps, but a lasting contact must count as one
    // collision.
    EXPECT_EQ(log->collisions, 1);
    // A triangle mesh under a body cannot move with it: it stays where it is, static.
    GameObject* slab = app.Create("slab");
    slab->transform().SetPosition({5, 3, 0});
    slab->AddComponent<MeshCollider>()->SetMesh(kQuad, kQuadTris);
    // The mesh was not made convex, so this body must not take the collider over, though both sit
    // on one object.
    slab->AddComponent<Rigidbody>()->useGravity = false;
    app.Step(kStep, 2);
    EXPECT_EQ(slab->GetComponent<MeshCollider>()->attachedRigidbody(), nullptr);
}

TEST(Shapes, CollidersOfOneMeshShareItsTrianglesPerChangeOfTheMesh) {
    // A raised quad: its top shows which triangles and which scale a collider was built from.
    auto mesh = std::make_shared<Mesh>();
    std::vector<Vec3> raised = kQuad;
    for (Vec3& v : raised) v.y = 0.5f;
    mesh->SetVertices(raised);
    ASSERT_TRUE(mesh->SetTriangles(kQuadTris));
    test::HeadlessApp app;
    // Only the height is scaled. The quads reach 2 to each side and stand 10 apart, so each ray
    // below can meet just one of them.
    auto make = [&](float x, float scale) {
        GameObject* g = app.Create("floor");
        g->transform().SetPosition({x, 0, 0});
        g->transform().SetLocalScale({1, scale, 1});
        auto* c = g->AddComponent<MeshCollider>();
        c->SetSharedMesh(mesh);
        return c;
    };
    MeshCollider* a = make(0, 1);
    MeshCollider* b = make(10, 1);
    MeshCollider* c = make(20, 2);
    EXPECT_EQ(a->vertices().data(), b->vertices().data());
    // Equal addresses mean shared storage, even for the collider with another scale: the scale is
    // not baked into the shared vertices.
    EXPECT_EQ(a->vertices().data(), c->vertices().data());
    app.Step(kStep);
    // Changed, the mesh gives a later collider its new triangles; the earlier ones keep theirs.
    for (Vec3& v : raised) v.y = 1.5f;
    mesh->SetVertices(raised);
    MeshCollider* d = make(30, 1);
    // The first collider still holds the old vertices, so their address cannot have been reused
    // and a different one proves a new copy.
    EXPECT_NE(d->vertices().data(), a->vertices().data());
    app.Step(kStep);
    // The third floor keeps the old height under its scale, 0.5 * 2 = 1; the last one has the
    // changed height of 1.5.
    const struct { float x, top; } expected[] = {{0, 0.5f}, {10, 0.5f}, {20, 1.0f}, {30, 1.5f}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.x);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(app.world(), {e.x, 10, 0}, {0, -1, 0}, hit));
        EXPECT_NEAR(hit.point.y, e.top, 2e-3f);
    }
}
