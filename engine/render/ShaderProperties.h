// Named shader values (float, vector, colour, matrix, texture) as a small block: a material's
// own values, and the global values every shader can read. Names are interned once into ids.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace zel {

class Texture;

enum class PropertyKind { Float, Vector, Matrix, Texture };

struct PropertyValue {
    PropertyKind kind = PropertyKind::Float;
    Vec4 v{0.0f};  // a float is v.x; a colour is (r, g, b, a)
    Mat4 m{1.0f};
    std::shared_ptr<Texture> texture;
    Texture* rawTexture = nullptr;  // borrowed for one draw (Blit's source)
    Texture* tex() const { return texture ? texture.get() : rawTexture; }
};

class ShaderProperties {
public:
    // The id of a property name; the same name always gives the same id.
    static int PropertyToID(const std::string& name);
    static const std::string& NameOf(int id);

    void SetFloat(int id, float f);
    void SetVector(int id, const Vec4& v);
    void SetMatrix(int id, const Mat4& m);
    void SetTexture(int id, std::shared_ptr<Texture> t);
    void SetTextureBorrowed(int id, Texture* t);
    const PropertyValue* Find(int id) const;
    bool Has(int id) const { return Find(id) != nullptr; }
    void Remove(int id);
    void Clear() { values_.clear(); }
    size_t size() const { return values_.size(); }

private:
    PropertyValue& Slot(int id, PropertyKind kind);
    std::vector<std::pair<int, PropertyValue>> values_;
};

}  // namespace zel
