// The built-in meshes (cube, sphere, capsule, cylinder, plane, quad, torus) in the usual sizes:
// unit cube, sphere of diameter 1, capsule and cylinder 2 high and 1 wide, a 10×10 plane facing
// up, a 1×1 quad facing −z, a torus of radius 0.5 and tube radius 0.15.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Math.h"

namespace zel {

class Mesh;
class Scene;
class GameObject;

enum class PrimitiveType { Cube, Sphere, Capsule, Cylinder, Plane, Quad, Torus };

class Primitives {
public:
    // The shared mesh of a type (built once per process; never modify it, copy it).
    static std::shared_ptr<Mesh> Get(PrimitiveType t);
    // "cube", "sphere", ...; null for an unknown name.
    static std::shared_ptr<Mesh> ByName(const std::string& name);
    static std::shared_ptr<Mesh> Build(PrimitiveType t);
    static const char* Name(PrimitiveType t);

    // A new object with a MeshFilter and a MeshRenderer drawing the default lit material; the
    // physics module's CreatePrimitive adds the matching collider.
    static GameObject* CreateVisual(Scene& scene, PrimitiveType t, const std::string& name = "");
};

}  // namespace zel
