// Reading animation asset files: JSON with comments, strict keys, and errors that carry the file
// and the JSON path of the bad value.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/scene/LoadContext.h"

namespace zel {

class World;

namespace animjson {

// Reads and parses a content file, as the scene loader does; `file` gets the name to use in
// messages. False with "file: what went wrong".
bool ReadFile(World& world, const std::string& path, std::string& file, Json& out,
              std::string& error);

// Path helpers for messages: Key("bones", 2) -> "bones[2]", Join("a", "b") -> "a.b".
std::string Index(std::string_view base, size_t i);
std::string Join(std::string_view base, std::string_view key);

// False with an error naming the first member of `j` that is not in `allowed`.
bool OnlyKeys(const Json& j, std::string_view where,
              std::initializer_list<std::string_view> allowed, std::string& error);

// Typed reads of an optional member; a present member of the wrong type is an error.
bool OptNumber(const Json& j, const char* key, std::string_view where, float& v,
               std::string& error);
bool OptBool(const Json& j, const char* key, std::string_view where, bool& v, std::string& error);
bool OptString(const Json& j, const char* key, std::string_view where, std::string& v,
               std::string& error);
bool ReqString(const Json& j, const char* key, std::string_view where, std::string& v,
               std::string& error);

}  // namespace animjson
}  // namespace zel
