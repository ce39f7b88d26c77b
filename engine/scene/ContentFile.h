// Content files (scenes, templates, project settings, animation assets): reading one, parsing its
// JSON (comments allowed) and the one form of their error messages, "file: /json/path: what".
#pragma once

#include <filesystem>
#include <string>

#include "engine/scene/LoadContext.h"

namespace zel {

class World;

class ContentFile {
public:
    // How a content file is named in messages: relative to the working folder when inside it.
    static std::string DisplayPath(const std::filesystem::path& file);
    // Reads a whole file; false with "<file>: file not found" style messages.
    static bool Read(const std::filesystem::path& file, std::string& text, std::string& error);
    // Parses JSON with comments; a syntax error names the line and column.
    static bool ParseJson(const std::string& text, const std::string& file, Json& out,
                          std::string& error);
    // Read and ParseJson of a file given relative to the content folder; `file` gets the name
    // to use in messages.
    static bool Load(World& world, const std::string& contentPath, std::string& file, Json& out,
                     std::string& error);
    // 'name', as names are quoted in messages.
    static std::string Quote(const std::string& name) { return "'" + name + "'"; }
    // "file: /json/path: what" (the root is "/").
    static std::string Error(const std::string& file, const std::string& jsonPath,
                             const std::string& what);
};

}  // namespace zel
