// Scene: owns every GameObject, runs the component lifecycle and keeps the per-callback lists.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/GameObject.h"

namespace zel {

class World;

class Scene {
public:
    explicit Scene(World& world);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    World& world() const { return *world_; }

    // A new, empty, active object at the root (or under `parent`, keeping local values zero).
    GameObject* CreateGameObject(std::string name, Transform* parent = nullptr);
    // An object whose components wait for OnCreate until FinishBuild of its root.
    GameObject* CreateForBuild(std::string name, Transform* parent = nullptr);
    // Ends a build: runs OnCreate then OnEnable on the active part of the tree, parents first.
    void FinishBuild(GameObject& root);

    // Deferred to the end of the frame; until then the target stays present.
    void Destroy(GameObject* go);
    void Destroy(Component* c);
    // At once, with OnDisable / OnDestroy. For failed loads and scene changes, not gameplay.
    void DestroyImmediate(GameObject* go);
    // Destroys every object at once.
    void Clear();

    // The first active object with exactly this name.
    GameObject* Find(std::string_view name) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (auto& o : objects_) {
            if (!includeInactive && !o->activeInHierarchy()) continue;
            if (T* c = o->GetComponent<T>()) return c;
        }
        return nullptr;
    }
    template <class T>
    void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const {
        for (auto& o : objects_) {
            if (!includeInactive && !o->activeInHierarchy()) continue;
            for (auto& c : o->components())
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        }
    }
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
    std::vector<GameObject*> Roots() const;

    // Frame phases, run by World::Frame in its fixed order.
    void RunStartPass();
    void RunFixedUpdate();
    void RunUpdate();
    void RunLateUpdate();
    void FlushDestroyed();

    // Active, enabled, started components overriding the callback `bit` (camera callbacks etc.).
    template <class F>
    void ForEachWith(uint32_t bit, F&& f) {
        MergePending();
        for (size_t i = 0, n = all_.size(); i < n; ++i) {
            Component* c = all_[i];
            if (c && (c->callbackMask() & bit) && Runs(*c)) f(*c);
        }
    }

    // Lifecycle hooks used by GameObject and Component.
    void OnHierarchyActiveChanged(GameObject& go, bool nowActive);
    void OnComponentEnabledChanged(Component& c);
    void ActivateComponent(Component& c);

    // True the first time a component reports `what` missing from its set-up (SetupCheck.h).
    bool FirstSetupReport(const Component& c, std::string_view what);

private:
    static bool Runs(const Component& c) {
        return c.started_ && c.enabled_ && !c.destroyPending_ && c.go_->activeInHierarchy();
    }
    void MergePending();
    void ActivateTree(GameObject& go);
    void DeactivateTree(GameObject& go);
    void DisableComponent(Component& c);
    void DestroyNow(GameObject& go);
    void DestroyTrees(GameObject* const* roots, size_t count);
    bool MarkLateMembers(GameObject& root, std::vector<GameObject*>& tree);
    void QueueStrays();
    void CollectSubtree(GameObject& go, std::vector<GameObject*>& out);
    void Unlist();
    void Compact();
    template <class F>
    void RunList(std::vector<Component*>& list, F&& call);

    World* world_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> pending_;  // created since the lists were last merged
    std::vector<Component*> all_;      // every listed component, creation order
    std::vector<Component*> startQueue_, fixedUpdate_, update_, lateUpdate_;
    std::vector<std::shared_ptr<Object*>> destroyQueue_;
    std::vector<GameObject*> scratchSubtree_;
    bool needsCompact_ = false;
    std::set<std::string> setupReports_;  // "<instance id>:<what>"
};

}  // namespace zel
