// Property name interning and the value block.
#include "engine/render/ShaderProperties.h"

#include <unordered_map>

#include "engine/render/Texture.h"

namespace zel {
namespace {
// Gives property names small integer ids and stores values under those ids. The name table is
// shared by the whole program and only grows, so an id stays valid and means the same name in
// every block. Each block is a short list searched from the front, and the setters go through
// Slot, which keeps one entry per id.
struct Names {
    std::unordered_map<std::string, int> ids;
    std::vector<std::string> names;
};
Names& N() {
    static Names n;
    return n;
}
}  // namespace

int ShaderProperties::PropertyToID(const std::string& name) {
    Names& n = N();
    auto it = n.ids.find(name);
    if (it != n.ids.end()) return it->second;
    // The id is the name's index in names: the first name gets 0, the next 1. Both containers must
    // grow together.
    int id = static_cast<int>(n.names.size());
    n.names.push_back(name);
    n.ids.emplace(name, id);
    return id;
}

const std::string& ShaderProperties::NameOf(int id) {
    static const std::string none;
    Names& n = N();
    return id >= 0 && id < static_cast<int>(n.names.size()) ? n.names[static_cast<size_t>(id)]
                                                            : none;
}

// Changes only the kind of an existing entry; its other fields keep their old values.
PropertyValue& ShaderProperties::Slot(int id, PropertyKind kind) {
    for (auto& [k, v] : values_)
        if (k == id) {
            v.kind = kind;
            return v;
        }
    values_.emplace_back(id, PropertyValue{});
    values_.back().second.kind = kind;
    return values_.back().second;
}

void ShaderProperties::SetFloat(int id, float f) {
    Slot(id, PropertyKind::Float).v = Vec4(f, 0, 0, 0);
}
void ShaderProperties::SetVector(int id, const Vec4& v) {
    Slot(id, PropertyKind::Vector).v = v;
}
void ShaderProperties::SetMatrix(int id, const Mat4& m) {
    Slot(id, PropertyKind::Matrix).m = m;
}
void ShaderProperties::SetTexture(int id, std::shared_ptr<Texture> t) {
    PropertyValue& v = Slot(id, PropertyKind::Texture);
    v.texture = std::move(t);
    // Clearing the other pointer leaves one texture source per entry.
    v.rawTexture = nullptr;
}
// Takes no ownership, so the caller must keep the texture alive while it is set.
void ShaderProperties::SetTextureBorrowed(int id, Texture* t) {
    PropertyValue& v = Slot(id, PropertyKind::Texture);
    v.texture.reset();
    v.rawTexture = t;
}

const PropertyValue* ShaderProperties::Find(int id) const {
    for (auto& [k, v] : values_)
        if (k == id) return &v;
    return nullptr;
}

void ShaderProperties::Remove(int id) {
    for (auto it = values_.begin(); it != values_.end(); ++it)
        if (it->first == id) {
            values_.erase(it);
            return;
        }
}

}  // namespace zel
