// Scene loading in three steps: read the JSON into a SceneDesc (SceneParser), try every value on
// detached objects, then build the live tree (SceneBuilder). Only the first two fail on bad data.
#include "engine/scene/SceneLoader.h"

#include "engine/run/World.h"
#include "engine/scene/ContentFile.h"
#include "engine/scene/SceneParser.h"

namespace zel {

bool SceneLoader::ParseText(World& world, const std::string& text, const std::string& file,
                            bool isTemplate, SceneDesc& out, std::string& error) {
    out = SceneDesc{};
    out.file = file;
    out.isTemplate = isTemplate;
    Json j;
    if (!ContentFile::ParseJson(text, file, j, error)) return false;
    try {
        if (!SceneParser::Parse(world.settings(), j, out, error)) return false;
        return SceneBuilder::TryValues(world, out, error);
    } catch (const std::exception& e) {
        // A reader that let a JSON exception through: still a load error, not a crash.
        error = file + ": " + e.what();
        return false;
    }
}

bool SceneLoader::ParseFile(World& world, const std::string& contentPath, bool isTemplate,
                            SceneDesc& out, std::string& error) {
    std::filesystem::path full = world.ContentPath(contentPath);
    std::string text;
    if (!ContentFile::Read(full, text, error)) return false;
    return ParseText(world, text, ContentFile::DisplayPath(full), isTemplate, out, error);
}

bool SceneLoader::Build(World& world, const SceneDesc& desc, const BuildOptions& options,
                        std::vector<GameObject*>* roots, std::string& error) {
    return SceneBuilder::Build(world, desc, options, roots, error);
}

bool SceneLoader::LoadScene(World& world, const std::string& contentPath, std::string& error) {
    SceneDesc desc;
    if (!ParseFile(world, contentPath, false, desc, error)) return false;
    return Build(world, desc, BuildOptions{}, nullptr, error);
}

}  // namespace zel
