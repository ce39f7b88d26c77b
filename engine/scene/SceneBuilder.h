// Builds live objects from a checked SceneDesc, reading every field value and resolving the
// references between the file's objects.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/SceneDesc.h"

namespace zel {

class GameObject;
class Transform;
class World;

struct BuildOptions {
    Transform* parent = nullptr;  // the roots go under it, keeping their local values
    bool setPose = false;         // place the (single) root at this world pose
    Vec3 position{0.0f};
    Quat rotation{1, 0, 0, 0};
    std::string rootSuffix;  // appended to the root names (copies of templates)
};

class SceneBuilder {
public:
    // Objects one load may make, the copies its OnCreate calls make (and theirs) included: the
    // nesting limit bounds depth, this bounds breadth. A load past it fails as a whole.
    static constexpr size_t kMaxObjectsPerLoad = 100000;

    // Tries every value on detached objects: nothing in the scene changes, and a description
    // that passes also builds.
    static bool TryValues(World& world, const SceneDesc& desc, std::string& error);
    // Creates the described objects. Every object and field value exists before the first
    // OnCreate runs; then each root finishes in file order. On failure nothing is left behind.
    static bool Build(World& world, const SceneDesc& desc, const BuildOptions& options,
                      std::vector<GameObject*>* roots, std::string& error);
};

}  // namespace zel
