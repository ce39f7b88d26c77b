// The plain description of a scene or template file: what the loader has read and checked, before
// any live object exists. Building from it can then no longer fail on bad data.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/LoadContext.h"

namespace zel {

struct FieldInfo;
struct TypeInfo;

struct FieldDesc {
    const FieldInfo* field = nullptr;
    Json value;
    std::string path;  // JSON path, for messages
};

struct ComponentDesc {
    const TypeInfo* type = nullptr;
    bool enabled = true;
    std::vector<FieldDesc> fields;
    std::string path;
};

struct ObjectDesc {
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    std::string id;  // local id for references, may be empty
    Vec3 position{0.0f};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1.0f};
    int parent = -1;            // index into SceneDesc::objects
    std::vector<int> children;  // sibling order
    std::vector<ComponentDesc> components;
    std::string path;
};

struct SceneDesc {
    std::string file;                 // as shown in messages
    std::vector<ObjectDesc> objects;  // depth first: every parent before its children
    std::vector<int> roots;
    bool isTemplate = false;  // one root; paths in references start below it
};

}  // namespace zel
