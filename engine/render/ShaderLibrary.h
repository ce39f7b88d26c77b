// Where shader files live and what the engine puts in front of every shader's code.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace zel {

class Shader;
class World;

class ShaderLibrary {
public:
    // "#version 300 es", precisions, built-in uniforms, and the vertex attributes or the
    // fragment output for one stage.
    static const std::string& Header(bool vertexStage);
    // The file of a shader name or content path, under the world's content folder (or the
    // built-in one without a world).
    static std::filesystem::path PathOf(const std::string& nameOrPath, const World* w);
    static std::shared_ptr<Shader> LoadFile(const std::filesystem::path& file,
                                            const std::string& name, std::string& error);
};

}  // namespace zel
