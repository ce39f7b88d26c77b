// Procedural built-in meshes, wound by MeshBuilder's front-face convention.
#include "engine/render/Primitives.h"

#include <array>
#include <cmath>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/run/World.h"
#include "engine/scene/Scene.h"

namespace zel {
namespace {

std::shared_ptr<Mesh> Cube() {
    MeshBuilder b;
    const Vec3 axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vec3& nn : axes) {
        // The first tangent must not be parallel to the normal, or the cross product would be
        // zero: the y faces take x, the others y. For the +x face this gives u = +y and w = +z, so
        // fu = fv = 0 lands on (0.5, -0.5, -0.5).
        Vec3 u = std::abs(nn.y) > 0.5f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
        Vec3 w = glm::cross(nn, u);
        b.Grid(1, 1, [&](float fu, float fv, Vec3& p, Vec3& outN) {
            p = nn * 0.5f + u * (fu - 0.5f) + w * (fv - 0.5f);
            outN = nn;
        });
    }
    return b.Finish("cube");
}

// Maps the grid to a unit sphere, so the result serves as the normal and, once scaled, as the
// position. fv runs from the bottom pole (0) to the top pole (1); fu = 0, fv = 0.5 gives (0, 0,
// -1).
Vec3 SpherePoint(float fu, float fv) {
    float theta = fu * 2.0f * math::kPi, phi = fv * math::kPi;
    return {-std::sin(phi) * std::sin(theta), -std::cos(phi), -std::sin(phi) * std::cos(theta)};
}

std::shared_ptr<Mesh> Sphere() {
    MeshBuilder b;
    b.Grid(24, 16, [](float fu, float fv, Vec3& p, Vec3& n) {
        n = SpherePoint(fu, fv);
        p = n * 0.5f;
    });
    return b.Finish("sphere");
}

// A capped tube; `capsule` rounds the caps into hemispheres of radius 0.5.
std::shared_ptr<Mesh> Tube(bool capsule) {
    MeshBuilder b;
    const int seg = 24;
    // half is half the height of the straight wall. The capsule's wall is 1 high and its two caps
    // add 0.5 each, so both shapes end up 2 high.
    const float r = 0.5f, half = capsule ? 0.5f : 1.0f;
    b.Grid(seg, 1, [&](float fu, float fv, Vec3& p, Vec3& n) {
        float a = fu * 2.0f * math::kPi;
        n = {std::sin(a), 0.0f, std::cos(a)};
        p = n * r + Vec3(0, -half + 2.0f * half * fv, 0);
    });
    // Builds the bottom cap with s = -1 and the top cap with s = 1.
    for (int side = -1; side <= 1; side += 2) {
        float s = static_cast<float>(side);
        if (capsule) {
            b.Grid(seg, 8, [&](float fu, float fv, Vec3& p, Vec3& n) {
                // fv from the rim (0) to the pole (1).
                float phi = fv * math::kPi * 0.5f, a = fu * 2.0f * math::kPi;
                // At the rim the normal is horizontal like the wall's, so shading runs on smoothly
                // from wall to cap; at the pole it is (0, s, 0).
                n = {std::cos(phi) * std::sin(a), s * std::sin(phi), std::cos(phi) * std::cos(a)};
                p = n * r + Vec3(0, s * half, 0);
            });
        } else {
            uint32_t centre = b.Add({0, s * half, 0}, {0, s, 0}, {0.5f, 0.5f});
            // Read after the centre has been added, so it is the index of the first rim vertex.
            // The rim has its own vertices because its normals point along y while the wall's
            // point sideways.
            uint32_t first = static_cast<uint32_t>(b.v.size());
            // Adds 25 vertices for 24 segments: the last repeats the first position, so the last
            // triangle can use i + 1 without wrapping round.
            for (int i = 0; i <= seg; ++i) {
                float a = static_cast<float>(i) / seg * 2.0f * math::kPi;
                b.Add({std::sin(a) * r, s * half, std::cos(a) * r}, {0, s, 0},
                      {0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)});
            }
            for (int i = 0; i < seg; ++i)
                b.Tri(centre, first + static_cast<uint32_t>(i),
                      first + static_cast<uint32_t>(i + 1));
        }
    }
    return b.Finish(capsule ? "capsule" : "cylinder");
}

std::shared_ptr<Mesh> Plane() {
    MeshBuilder b;
    // Ten cells over ten units make each cell 1 by 1.
    b.Grid(10, 10, [](float fu, float fv, Vec3& p, Vec3& n) {
        p = {(fu - 0.5f) * 10.0f, 0.0f, (fv - 0.5f) * 10.0f};
        n = {0, 1, 0};
    });
    return b.Finish("plane");
}

std::shared_ptr<Mesh> Quad() {
    MeshBuilder b;
    b.Grid(1, 1, [](float fu, float fv, Vec3& p, Vec3& n) {
        p = {fu - 0.5f, fv - 0.5f, 0.0f};
        n = {0, 0, -1};
    });
    return b.Finish("quad");
}

std::shared_ptr<Mesh> Torus() {
    MeshBuilder b;
    const float R = 0.5f, r = 0.15f;
    b.Grid(32, 16, [&](float fu, float fv, Vec3& p, Vec3& n) {
        float a = fu * 2.0f * math::kPi, t = fv * 2.0f * math::kPi;
        Vec3 ring{std::sin(a), 0.0f, std::cos(a)};
        // The normal points from the centre line of the tube to its surface. With a = 0 and t = 0
        // the point is (0, 0, 0.65), on the outer edge; t = pi gives 0.35, on the inner one.
        n = ring * std::cos(t) + Vec3(0, std::sin(t), 0);
        p = ring * R + n * r;
    });
    return b.Finish("torus");
}

}  // namespace

// These strings are also the keys that ByName compares with, case included.
const char* Primitives::Name(PrimitiveType t) {
    switch (t) {
        case PrimitiveType::Cube:
            return "cube";
        case PrimitiveType::Sphere:
            return "sphere";
        case PrimitiveType::Capsule:
            return "capsule";
        case PrimitiveType::Cylinder:
            return "cylinder";
        case PrimitiveType::Plane:
            return "plane";
        case PrimitiveType::Quad:
            return "quad";
        case PrimitiveType::Torus:
            return "torus";
    }
    return "";
}

// Makes a new mesh on each call, which the caller may edit, unlike the one from Get.
std::shared_ptr<Mesh> Primitives::Build(PrimitiveType t) {
    switch (t) {
        case PrimitiveType::Cube:
            return Cube();
        case PrimitiveType::Sphere:
            return Sphere();
        case PrimitiveType::Capsule:
            return Tube(true);
        case PrimitiveType::Cylinder:
            return Tube(false);
        case PrimitiveType::Plane:
            return Plane();
        case PrimitiveType::Quad:
            return Quad();
        case PrimitiveType::Torus:
            return Torus();
    }
    return nullptr;
}

std::shared_ptr<Mesh> Primitives::Get(PrimitiveType t) {
    // Indexed by the enum's value, so a new PrimitiveType needs a larger array here, a higher loop
    // bound in ByName, and cases in Name and Build.
    static std::array<std::shared_ptr<Mesh>, 7> cache;
    auto& m = cache[static_cast<size_t>(t)];
    if (!m) m = Build(t);
    return m;
}

std::shared_ptr<Mesh> Primitives::ByName(const std::string& name) {
    for (int i = 0; i < 7; ++i) {
        auto t = static_cast<PrimitiveType>(i);
        if (name == Name(t)) return Get(t);
    }
    return nullptr;
}

GameObject* Primitives::CreateVisual(Scene& scene, PrimitiveType t, const std::string& name) {
    std::string n = name;
    if (n.empty()) {
        n = Name(t);
        // Turns the lower-case first letter into a capital, so an unnamed cube becomes "Cube".
        n[0] = static_cast<char>(n[0] - 'a' + 'A');
    }
    GameObject* go = scene.CreateGameObject(n);
    // Objects of one type share the cached mesh; code that edits vertices goes through
    // MeshFilter::mesh(), which copies it first.
    go->AddComponent<MeshFilter>()->SetSharedMesh(Get(t));
    std::string error;
    auto* r = go->AddComponent<MeshRenderer>();
    r->SetSharedMaterial(scene.world().assets().Load<Material>("builtin:default", error));
    return go;
}

}  // namespace zel
