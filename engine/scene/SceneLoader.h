// Scene and template files: JSON (comments allowed) read into a checked SceneDesc, then built into
// live objects. Every error names the file, the JSON path and what was expected.
//
// A scene file is {"objects": [object, ...]}; a template file is one object. An object:
//   {"name": "Rig", "tag": "Player", "layer": "Void", "active": true, "id": "rig",
//    "transform": {"position": [x, y, z], "rotation": [ex, ey, ez] or {"x","y","z","w"},
//                  "scale": [x, y, z] or s},
//    "components": [{"type": "TypeName", "enabled": true, "<field>": value, ...}],
//    "children": [object, ...]}
// Only "name" is required. A reference to an object or component of the same file is
// {"ref": "id"} or {"ref": "path/of/names"} (in a scene from a root's name, in a template from
// below the root); assets and templates are content paths ("templates/player.json").
// Limits (refused with an error, never by running out of stack): ContentFile::kMaxNesting,
// SceneParser::kMaxObjects and kMaxDepth, numbers within a 32-bit float, and
// kMaxInstantiateDepth (Template.h) for copies made while copies are created.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/SceneBuilder.h"
#include "engine/scene/SceneDesc.h"

namespace zel {

class GameObject;
class Transform;
class World;

class SceneLoader {
public:
    // Reads and checks a file given relative to the content folder. Nothing in the scene changes:
    // field values are tried on detached objects, so a description that parses also builds.
    static bool ParseFile(World& world, const std::string& contentPath, bool isTemplate,
                          SceneDesc& out, std::string& error);
    // The same for text in memory; `file` is the name used in messages.
    static bool ParseText(World& world, const std::string& text, const std::string& file,
                          bool isTemplate, SceneDesc& out, std::string& error);

    // Creates the described objects. Every object and field value exists before the first
    // OnCreate runs; then each root finishes in file order. On failure nothing is left behind.
    static bool Build(World& world, const SceneDesc& desc, const BuildOptions& options,
                      std::vector<GameObject*>* roots, std::string& error);

    // ParseFile, then Build at the top of the scene.
    static bool LoadScene(World& world, const std::string& contentPath, std::string& error);
};

}  // namespace zel
