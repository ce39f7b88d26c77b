// File reading and strict member checks shared by the clip and controller loaders.
#include "engine/anim/AnimJson.h"

#include "engine/run/World.h"
#include "engine/scene/ContentFile.h"
#include "engine/scene/FieldCodec.h"

namespace zel::animjson {

// A failed load passes its own message through. The check for an object is made here once, because
// the readers look up members by key.
bool ReadFile(World& world, const std::string& path, std::string& file, Json& out,
              std::string& error) {
    if (!ContentFile::Load(world, path, file, out, error)) return false;
    if (!out.is_object()) {
        error = file + ": expected a JSON object at the top";
        return false;
    }
    return true;
}

std::string Index(std::string_view base, size_t i) {
    std::string s(base);
    s += '[';
    s += std::to_string(i);
    s += ']';
    return s;
}

std::string Join(std::string_view base, std::string_view key) {
    std::string s(base);
    // An empty base adds no dot, so a top-level member is reported as "length" and not ".length".
    if (!s.empty()) s += '.';
    s += key;
    return s;
}

// Stops at the first unknown member. This catches a misspelt optional key, which would otherwise
// count as absent and silently leave the default in place. `j` must be an object; callers check
// that first.
bool OnlyKeys(const Json& j, std::string_view where,
              std::initializer_list<std::string_view> allowed, std::string& error) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = false;
        for (std::string_view a : allowed) known = known || it.key() == a;
        if (!known) {
            error = Join(where, it.key()) + ": unknown member";
            return false;
        }
    }
    return true;
}

bool OptNumber(const Json& j, const char* key, std::string_view where, float& v,
               std::string& error) {
    auto it = j.find(key);
    // An absent member is a success and leaves `v` untouched, so the value the caller put there
    // serves as the default. The other optional readers work the same way.
    if (it == j.end()) return true;
    std::string err;
    if (!detail::ReadFloat(*it, v, err)) {
        error = Join(where, key) + ": " + err;
        return false;
    }
    return true;
}

bool OptBool(const Json& j, const char* key, std::string_view where, bool& v, std::string& error) {
    auto it = j.find(key);
    if (it == j.end()) return true;
    // No conversion: 0, 1 or "true" in quotes is refused.
    if (!it->is_boolean()) {
        error = Join(where, key) + ": expected true or false";
        return false;
    }
    v = it->get<bool>();
    return true;
}

// An empty string is accepted here. ReadBone depends on that, since "" is a valid bone path.
bool OptString(const Json& j, const char* key, std::string_view where, std::string& v,
               std::string& error) {
    auto it = j.find(key);
    if (it == j.end()) return true;
    if (!it->is_string()) {
        error = Join(where, key) + ": expected a string";
        return false;
    }
    v = it->get<std::string>();
    return true;
}

bool ReqString(const Json& j, const char* key, std::string_view where, std::string& v,
               std::string& error) {
    // Presence is tested first because OptString treats a missing member as success. Missing,
    // wrongly typed and empty each get their own message.
    if (!j.contains(key)) {
        error = Join(where, key) + ": missing";
        return false;
    }
    if (!OptString(j, key, where, v, error)) return false;
    if (v.empty()) {
        error = Join(where, key) + ": must not be empty";
        return false;
    }
    return true;
}

}  // namespace zel::animjson
