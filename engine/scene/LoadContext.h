// What a field reader may ask of the loader while it reads one component's values.
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace zel {

class GameObject;
class World;

using Json = nlohmann::json;

class LoadContext {
public:
    virtual ~LoadContext() = default;
    virtual World& world() = 0;
    // The content file being read, as given to the loader (for messages).
    virtual const std::string& file() const = 0;
    // Resolves a reference to an object of the same file once the whole file is built.
    // `value` is the field's JSON ({"ref": "id-or-path"}); `assign` gets the object and
    // returns false with a message when it is not what the field needs.
    virtual void ResolveLater(const Json& value,
                              std::function<bool(GameObject&, std::string& error)> assign) = 0;
};

}  // namespace zel
