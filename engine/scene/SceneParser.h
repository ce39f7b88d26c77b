// Reads the JSON of a scene or template file into a SceneDesc: structure, names, tags, layers and
// component types are checked here; field values are left to the builder.
#pragma once

#include <string>

#include "engine/scene/SceneDesc.h"

namespace zel {

struct ProjectSettings;

class SceneParser {
public:
    // Objects one scene or template file may hold (trees nest at most kMaxDepth levels).
    static constexpr size_t kMaxObjects = 100000;
    static constexpr int kMaxDepth = 200;

    // `out.file` names the file in messages; `out.isTemplate` picks the form (one object, or
    // {"objects": [...]}).
    static bool Parse(const ProjectSettings& settings, const Json& j, SceneDesc& out,
                      std::string& error);
};

}  // namespace zel
