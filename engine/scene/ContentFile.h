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
    // Limits on what a file may hold; beyond them it is refused with an error, never read by
    // running out of stack. JSON values nest at most this deep (arrays and objects together).
    static constexpr int kMaxNesting = 512;
    // Names and JSON paths in messages are cut to this many bytes (the length is named).
    static constexpr size_t kMaxQuotedName = 64;
    static constexpr size_t kMaxMessagePath = 200;
    // Every content file (scenes, templates, meshes, materials, shaders, sounds, fonts) is read
    // whole; a larger one is refused unread.
    static constexpr size_t kMaxFileBytes = size_t(32) << 20;

    // How a content file is named in messages: relative to the working folder when inside it.
    static std::string DisplayPath(const std::filesystem::path& file);
    // Reads a whole regular file of at most kMaxFileBytes; false with "<file>: file not found"
    // style messages.
    static bool Read(const std::filesystem::path& file, std::string& text, std::string& error);
    // Parses JSON with comments; a syntax error names the line and column, a number out of
    // range and nesting past kMaxNesting the JSON path as well.
    static bool ParseJson(const std::string& text, const std::string& file, Json& out,
                          std::string& error);
    // Read and ParseJson of a file given relative to the content folder; `file` gets the name
    // to use in messages.
    static bool Load(World& world, const std::string& contentPath, std::string& file, Json& out,
                     std::string& error);
    // 'name', as names are quoted in messages (cut to kMaxQuotedName, on one line).
    static std::string Quote(const std::string& name);
    // "file: /json/path: what" (the root is "/"), always one line.
    static std::string Error(const std::string& file, const std::string& jsonPath,
                             const std::string& what);
    // The same for a value reader's message, which says where inside the value it failed as
    // "[i]: ..." (list position) or "key: ..." (a bare key): those go into the JSON path.
    static std::string ValueError(const std::string& file, std::string jsonPath, std::string what);
};

}  // namespace zel
