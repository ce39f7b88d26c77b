// GameObject: a named node of the scene with a transform, components and children.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Assert.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace zel {

class Scene;
struct TypeInfo;

class GameObject final : public Object {
public:
    GameObject(Scene& scene, std::string name);
    ~GameObject() override;

    std::string name;
    std::string tag = "Untagged";

    Scene& scene() const { return *scene_; }
    World& world() const;
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    int layer() const { return layer_; }
    // 0 to 31; a layer from data is checked where it is read.
    void SetLayer(int layer) {
        ZEL_ASSERT(layer >= 0 && layer < 32, "a layer is an index 0 to 31");
        layer_ = layer;
    }
    bool CompareTag(const std::string& t) const { return tag == t; }

    bool activeSelf() const { return activeSelf_; }
    // Kept up to date by SetActive and Transform::SetParent, so asking costs no parent walk.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Switching runs OnEnable / OnDisable on the components below, and OnCreate on those
    // that were never active before.
    void SetActive(bool active);

    // Adds a component; on an active object its OnCreate and OnEnable run at once.
    template <class T>
    T* AddComponent() {
        auto c = std::make_unique<T>();
        T* raw = c.get();
        Attach(std::move(c), CallbackMaskOf<T>(), nullptr);
        return raw;
    }
    // Adds a component of a registered type (scene loading, tools).
    Component* AddComponent(const TypeInfo& type);

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    T* GetComponentInParent() const;  // this object first, then up the parent chain
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;  // this object first
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Set while the loader builds a tree: components wait for OnCreate until the tree is done.
    bool building() const { return building_; }

private:
    friend class Scene;
    friend class Transform;
    void Attach(std::unique_ptr<Component> c, uint32_t mask, const TypeInfo* type);
    // Works out activeInHierarchy again for this object and everything below it.
    void RefreshActive();

    Scene* scene_;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;  // this object and every parent active
    bool building_ = false;
    bool tearingDown_ = false;  // inside Scene::DestroyNow
};

template <class T>
T* Component::GetComponent() const {
    return Owner().GetComponent<T>();
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent())
        if (T* c = t->gameObject().GetComponent<T>()) return c;
    return nullptr;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (T* c = GetComponent<T>()) return c;
    for (Transform* ch : transform_.children())
        if (T* c = ch->gameObject().GetComponentInChildren<T>(includeInactive)) return c;
    return nullptr;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (Transform* ch : transform_.children())
        ch->gameObject().GetComponentsInChildren<T>(out, includeInactive);
}

}  // namespace zel
