// The component registry: type names, field readers and callable methods. Each room's
// registration function adds its classes at start-up; each class describes itself in a static
// Describe, written as a ZEL_COMPONENT block next to the class.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <variant>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/FieldCodec.h"

namespace zel {

// The optional argument of a method called by name (animation events, buttons, delayed calls).
using MethodArg = std::variant<std::monostate, int, float, std::string>;

struct FieldInfo {
    std::string name;
    std::function<bool(Component&, const Json&, LoadContext&, std::string& error)> read;
};

struct SceneDesc;

struct MethodInfo {
    std::string name;
    std::function<void(Component&, const MethodArg&)> call;
};

struct TypeInfo {
    std::string name;
    std::type_index cpp = typeid(void);
    std::unique_ptr<Component> (*create)() = nullptr;
    uint32_t callbackMask = 0;
    std::vector<FieldInfo> fields;
    // Keys that content may hold and that load as nothing: values the class no longer reads,
    // kept so existing files still load.
    std::vector<std::string> ignoredKeys;
    std::vector<MethodInfo> methods;
    // What a scene holding this component must hold besides it (objects it finds by name):
    // checked before the scene is built, so a gap is a load error, not a fault in play.
    std::function<bool(const SceneDesc&, std::string& error)> sceneCheck;

    const FieldInfo* FindField(const std::string& n) const;
    bool Ignores(const std::string& key) const;
    const MethodInfo* FindMethod(const std::string& n) const;
};

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& t) : t_(t) {}

    template <class C, class V>
    TypeBuilder& Field(const std::string& name, V C::*member) {
        static_assert(std::is_base_of_v<C, T>);
        t_.fields.push_back(
            {name, [member](Component& c, const Json& j, LoadContext& ctx, std::string& err) {
                 return FieldCodec<V>::Read(j, static_cast<T&>(c).*member, ctx, err);
             }});
        return *this;
    }
    // A value written through a setter (for state that must react when it changes).
    template <class V, class C>
    TypeBuilder& Property(const std::string& name, void (C::*setter)(V)) {
        using Plain = std::remove_cvref_t<V>;
        t_.fields.push_back(
            {name, [setter](Component& c, const Json& j, LoadContext& ctx, std::string& err) {
                 Plain v{};
                 if (!FieldCodec<Plain>::Read(j, v, ctx, err)) return false;
                 (static_cast<T&>(c).*setter)(v);
                 return true;
             }});
        return *this;
    }
    template <class C>
    TypeBuilder& Method(const std::string& name, void (C::*fn)()) {
        t_.methods.push_back(
            {name, [fn](Component& c, const MethodArg&) { (static_cast<T&>(c).*fn)(); }});
        return *this;
    }
    template <class C, class A>
    TypeBuilder& Method(const std::string& name, void (C::*fn)(A)) {
        using Plain = std::remove_cvref_t<A>;
        t_.methods.push_back({name, [fn](Component& c, const MethodArg& a) {
                                  Plain v{};
                                  if (auto* p = std::get_if<Plain>(&a)) v = *p;
                                  if constexpr (std::is_same_v<Plain, float>)
                                      if (auto* i = std::get_if<int>(&a))
                                          v = static_cast<float>(*i);
                                  (static_cast<T&>(c).*fn)(v);
                              }});
        return *this;
    }
    // A key the content may hold whose value nothing reads: accepted and skipped on load.
    TypeBuilder& Ignored(const std::string& key) {
        t_.ignoredKeys.push_back(key);
        return *this;
    }
    TypeBuilder& SceneCheck(std::function<bool(const SceneDesc&, std::string& error)> check) {
        t_.sceneCheck = std::move(check);
        return *this;
    }

private:
    TypeInfo& t_;
};

class TypeRegistry {
public:
    static TypeRegistry& Get();

    // Adds T under `name`, described by T::Describe. Adding the same class under the same name
    // again does nothing (a test main and a test may both register); a name taken by another
    // class is a fault.
    template <class T>
    const TypeInfo& Add(const std::string& name) {
        if (const TypeInfo* known = Find(name); known && known->cpp == typeid(T)) return *known;
        auto t = std::make_unique<TypeInfo>();
        t->name = name;
        t->cpp = typeid(T);
        t->create = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
        t->callbackMask = CallbackMaskOf<T>();
        TypeBuilder<T> b(*t);
        T::Describe(b);
        return Insert(std::move(t));
    }

    const TypeInfo* Find(const std::string& name) const;
    const TypeInfo* FindByCpp(std::type_index t) const;
    template <class T>
    const TypeInfo* Of() const {
        return FindByCpp(typeid(T));
    }
    std::vector<std::string> Names() const;

    // Calls a registered method by name; false when the type has no such method.
    static bool Call(Component& c, const std::string& method, const MethodArg& arg = {});

private:
    const TypeInfo& Insert(std::unique_ptr<TypeInfo> t);
    std::vector<std::unique_ptr<TypeInfo>> types_;
};

}  // namespace zel

// The definition of a class's Describe; the block that follows describes its fields and methods
// through `r`:  ZEL_COMPONENT(Trampoline) { r.Field("kind", &Trampoline::kind); }
#define ZEL_COMPONENT(Type) void Type::Describe([[maybe_unused]] ::zel::TypeBuilder<Type>& r)
