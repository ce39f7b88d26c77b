// GameObject: activation and component attachment; the lifecycle itself lives in Scene.
#include "engine/scene/GameObject.h"

#include "engine/scene/Scene.h"
#include "engine/scene/TypeRegistry.h"

namespace zel {

// Keeps each object's cached "active in hierarchy" flag in step with the tree and hands components
// over to Scene. The flag combines the object's own switch with its parent's flag, and
// RefreshActive pushes a change downwards. Scene is told of changes and new components only when
// building_ is off.
GameObject::GameObject(Scene& scene, std::string n)
    : name(std::move(n)), scene_(&scene), transform_(*this) {}

GameObject::~GameObject() {
    // Components go in reverse order so later ones may still see earlier ones while dying.
    while (!components_.empty()) components_.pop_back();
}

World& GameObject::world() const {
    return scene_->world();
}

void GameObject::RefreshActive() {
    const Transform* parent = transform_.parent();
    const bool now = activeSelf_ && (!parent || parent->gameObject().activeInHierarchy_);
    if (now == activeInHierarchy_) return;  // then the same holds below
    // Must be set before the loop, because the children read this flag through their parent.
    activeInHierarchy_ = now;
    for (Transform* ch : transform_.children()) ch->gameObject().RefreshActive();
}

void GameObject::SetActive(bool active) {
    if (active == activeSelf_) return;
    bool was = activeInHierarchy();
    activeSelf_ = active;
    RefreshActive();
    bool now = activeInHierarchy();
    // Switching an object under an inactive parent changes only activeSelf_, so was equals now and
    // Scene hears nothing.
    if (was != now && !building_) scene_->OnHierarchyActiveChanged(*this, now);
}

void GameObject::Attach(std::unique_ptr<Component> c, uint32_t mask, const TypeInfo* type) {
    Component& ref = *c;
    ref.go_ = this;
    ref.callbacks_ = mask;
    ref.type_ = type ? type : TypeRegistry::Get().FindByCpp(typeid(ref));
    components_.push_back(std::move(c));
    // Activation comes last, so the component already has its owner, mask and type and can be
    // found through GetComponent.
    if (!building_ && activeInHierarchy()) scene_->ActivateComponent(ref);
}

Component* GameObject::AddComponent(const TypeInfo& type) {
    auto c = type.create();
    Component* raw = c.get();
    Attach(std::move(c), type.callbackMask, &type);
    return raw;
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        // Only the first child of that name is followed, with no going back: if a second "Arm"
        // holds "Hand", "Arm/Hand" gives null. An empty path returns the starting transform.
        for (Transform* c : cur->children_)
            if (c->gameObject().name == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(cur);
}

}  // namespace zel
