// The component lifecycle: creation, enabling, the per-callback lists and deferred destruction.
#include "engine/scene/Scene.h"

#include <algorithm>

#include "engine/run/World.h"

namespace zel {

Scene::Scene(World& world) : world_(&world) {}

Scene::~Scene() {
    Clear();
}

GameObject* Scene::CreateGameObject(std::string name, Transform* parent) {
    objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    GameObject* go = objects_.back().get();
    if (parent) go->transform().SetParent(parent, false);
    return go;
}

GameObject* Scene::CreateForBuild(std::string name, Transform* parent) {
    GameObject* go = CreateGameObject(std::move(name), parent);
    go->building_ = true;
    return go;
}

void Scene::FinishBuild(GameObject& root) {
    std::vector<GameObject*> tree;
    CollectSubtree(root, tree);
    for (GameObject* g : tree) g->building_ = false;
    if (root.activeInHierarchy()) ActivateTree(root);
}

void Scene::CollectSubtree(GameObject& go, std::vector<GameObject*>& out) {
    out.push_back(&go);
    for (Transform* c : go.transform().children()) CollectSubtree(c->gameObject(), out);
}

void Scene::ActivateComponent(Component& c) {
    if (c.destroyPending_) return;
    if (!c.created_) {
        c.created_ = true;
        c.OnCreate();
        pending_.push_back(&c);
    }
    // OnCreate may have switched the object off or disabled the component.
    if (c.enabled_ && !c.onEnabled_ && c.go_->activeInHierarchy()) {
        c.onEnabled_ = true;
        c.OnEnable();
    }
}

void Scene::ActivateTree(GameObject& go) {
    if (!go.activeSelf_ || go.building_) return;
    // Index loops: callbacks may add components or children while we walk.
    for (size_t i = 0; i < go.components_.size(); ++i) ActivateComponent(*go.components_[i]);
    auto& ch = go.transform().children();
    for (size_t i = 0; i < ch.size(); ++i) ActivateTree(ch[i]->gameObject());
}

void Scene::DisableComponent(Component& c) {
    if (!c.onEnabled_) return;
    c.onEnabled_ = false;
    c.OnDisable();
}

void Scene::DeactivateTree(GameObject& go) {
    for (size_t i = 0; i < go.components_.size(); ++i) {
        Component& c = *go.components_[i];
        DisableComponent(c);
        world_->scheduler().Cancel(c);
    }
    auto& ch = go.transform().children();
    for (size_t i = 0; i < ch.size(); ++i)
        if (ch[i]->gameObject().activeSelf_) DeactivateTree(ch[i]->gameObject());
}

void Scene::OnHierarchyActiveChanged(GameObject& go, bool nowActive) {
    if (nowActive)
        ActivateTree(go);
    else
        DeactivateTree(go);
}

void Scene::OnComponentEnabledChanged(Component& c) {
    if (c.go_->building_ || !c.go_->activeInHierarchy()) return;
    if (c.enabled_)
        ActivateComponent(c);
    else
        DisableComponent(c);
}

void Scene::MergePending() {
    if (pending_.empty()) return;
    for (Component* c : pending_) {
        if (!c || c->listed_) continue;
        c->listed_ = true;
        all_.push_back(c);
        startQueue_.push_back(c);
        uint32_t m = c->callbacks_;
        if (m & kCbFixedUpdate) fixedUpdate_.push_back(c);
        if (m & kCbUpdate) update_.push_back(c);
        if (m & kCbLateUpdate) lateUpdate_.push_back(c);
    }
    pending_.clear();
}

void Scene::RunStartPass() {
    MergePending();
    size_t n = startQueue_.size();
    bool anyLeft = false;
    for (size_t i = 0; i < n; ++i) {
        Component* c = startQueue_[i];
        if (!c) continue;
        if (c->destroyPending_ || !c->enabled_ || !c->go_->activeInHierarchy()) {
            anyLeft = true;
            continue;
        }
        c->started_ = true;
        startQueue_[i] = nullptr;
        if (c->callbacks_ & kCbStart) c->Start();
    }
    if (anyLeft)
        startQueue_.erase(std::remove(startQueue_.begin(), startQueue_.end(), nullptr),
                          startQueue_.end());
    else
        startQueue_.erase(startQueue_.begin(), startQueue_.begin() + static_cast<long>(n));
}

template <class F>
void Scene::RunList(std::vector<Component*>& list, F&& call) {
    MergePending();
    // The list does not grow during the walk: new components wait in pending_.
    for (size_t i = 0, n = list.size(); i < n; ++i) {
        Component* c = list[i];
        if (c && Runs(*c)) call(*c);
    }
}

void Scene::RunFixedUpdate() {
    RunList(fixedUpdate_, [](Component& c) { c.FixedUpdate(); });
}
void Scene::RunUpdate() {
    RunList(update_, [](Component& c) { c.Update(); });
}
void Scene::RunLateUpdate() {
    RunList(lateUpdate_, [](Component& c) { c.LateUpdate(); });
}

void Scene::Destroy(GameObject* go) {
    if (!go || go->destroyPending_) return;
    go->destroyPending_ = true;
    std::vector<GameObject*>& tree = scratchSubtree_;
    tree.clear();
    CollectSubtree(*go, tree);
    for (GameObject* g : tree) {
        g->destroyPending_ = true;
        for (auto& c : g->components_) c->destroyPending_ = true;
    }
    destroyQueue_.push_back(go->LifeToken());
}

void Scene::Destroy(Component* c) {
    if (!c || c->destroyPending_) return;
    c->destroyPending_ = true;
    destroyQueue_.push_back(c->LifeToken());
}

void Scene::Unlist() {
    // Entries of components about to be deleted become null rather than being erased: a phase
    // may be walking these lists right now (a DestroyImmediate from a callback). Compact() drops
    // the nulls at the end of the frame.
    for (auto* l : {&pending_, &all_, &startQueue_, &fixedUpdate_, &update_, &lateUpdate_})
        for (Component*& c : *l)
            if (c && c->destroyPending_) {
                c = nullptr;
                needsCompact_ = true;
            }
}

void Scene::Compact() {
    if (!needsCompact_) return;
    for (auto* l : {&pending_, &all_, &startQueue_, &fixedUpdate_, &update_, &lateUpdate_})
        l->erase(std::remove(l->begin(), l->end(), nullptr), l->end());
    needsCompact_ = false;
}

// Marks what the dying tree gained since it was last marked (children and components added
// by its own OnDisable / OnDestroy); true when there was anything.
bool Scene::MarkLateMembers(GameObject& root, std::vector<GameObject*>& tree) {
    bool grew = false;
    std::vector<GameObject*>& now = scratchSubtree_;
    now.clear();
    CollectSubtree(root, now);
    for (GameObject* g : now) {
        if (!g->tearingDown_) {
            g->tearingDown_ = true;
            g->destroyPending_ = true;
            tree.push_back(g);
            grew = true;
        }
        for (auto& c : g->components_)
            if (!c->destroyPending_) {
                c->destroyPending_ = true;
                grew = true;
            }
    }
    return grew;
}

void Scene::DestroyNow(GameObject& go) {
    GameObject* one = &go;
    DestroyTrees(&one, 1);
}

// Each tree's callbacks run in turn, as if destroyed one by one; the scene's lists and objects
// are then swept once for all of them, so closing a scene of many roots stays linear.
void Scene::DestroyTrees(GameObject* const* roots, size_t count) {
    std::vector<Ref<GameObject>> alive(roots, roots + count);
    std::vector<GameObject*> dying;
    std::vector<std::pair<size_t, size_t>> trees;  // each tree's range in `dying`
    for (Ref<GameObject>& ref : alive) {
        // An OnDestroy that destroyed this one at once has already deleted it; one that
        // destroys a member of a dying tree at once leaves it to the outer teardown.
        GameObject* go = ref.get();
        if (!go || go->tearingDown_) continue;
        std::vector<GameObject*> tree;
        CollectSubtree(*go, tree);
        for (GameObject* g : tree) {
            g->tearingDown_ = true;
            g->destroyPending_ = true;
            for (auto& c : g->components_) c->destroyPending_ = true;
        }
        // Index loops, and a few rounds: the callbacks may add components or children to the
        // dying tree, which then die with it.
        for (int round = 0; round < 4; ++round) {
            for (size_t t = 0; t < tree.size(); ++t)
                for (size_t i = 0; i < tree[t]->components_.size(); ++i) {
                    Component& c = *tree[t]->components_[i];
                    DisableComponent(c);
                    world_->scheduler().Cancel(c);
                }
            for (size_t t = 0; t < tree.size(); ++t)
                for (size_t i = 0; i < tree[t]->components_.size(); ++i) {
                    Component& c = *tree[t]->components_[i];
                    if (c.created_) {
                        c.created_ = false;
                        c.OnDestroy();
                    }
                }
            if (!MarkLateMembers(*go, tree)) break;
        }
        go->transform().SetParent(nullptr, false);
        for (GameObject* g : tree) {
            g->transform().children_.clear();
            g->transform().parent_ = nullptr;
        }
        for (GameObject* g : tree) g->activeInHierarchy_ = g->activeSelf_;
        trees.emplace_back(dying.size(), dying.size() + tree.size());
        dying.insert(dying.end(), tree.begin(), tree.end());
    }
    if (dying.empty()) return;
    Unlist();
    // One pass over the scene takes ownership of every dying tree.
    std::vector<GameObject*> sorted(dying);
    std::sort(sorted.begin(), sorted.end());
    for (auto& o : objects_)
        if (std::binary_search(sorted.begin(), sorted.end(), o.get())) o.release();
    objects_.erase(std::remove(objects_.begin(), objects_.end(), nullptr), objects_.end());
    // Tree by tree, children first, so a parent's components outlive its children's.
    for (auto& [begin, end] : trees)
        for (size_t i = end; i-- > begin;) delete dying[i];
}

void Scene::DestroyImmediate(GameObject* go) {
    if (go) DestroyNow(*go);
}

void Scene::FlushDestroyed() {
    // Destroys requested from OnDestroy callbacks are handled in the same sweep.
    for (size_t i = 0; i < destroyQueue_.size(); ++i) {
        Object* o = *destroyQueue_[i];
        if (!o) continue;
        if (auto* go = dynamic_cast<GameObject*>(o)) {
            DestroyNow(*go);
        } else if (auto* c = dynamic_cast<Component*>(o)) {
            DisableComponent(*c);
            world_->scheduler().Cancel(*c);
            if (c->created_) {
                c->created_ = false;
                c->OnDestroy();
            }
            Unlist();
            auto& v = c->go_->components_;
            auto pos = std::find_if(v.begin(), v.end(), [c](const std::unique_ptr<Component>& p) {
                return p.get() == c;
            });
            if (pos != v.end()) {
                std::unique_ptr<Component> doomed = std::move(*pos);
                v.erase(pos);
            }
        }
        if (i + 1 == destroyQueue_.size()) QueueStrays();
    }
    destroyQueue_.clear();
    Compact();
}

void Scene::QueueStrays() {
    // Destroy() marks the whole tree at once, so its components stop at once; a child taken
    // out from under it before the end of the frame is still marked and goes too, rather than
    // stay behind, inert, for ever.
    for (auto& o : objects_) {
        if (!o->destroyPending_) continue;
        Transform* p = o->transform().parent();
        if (!p || !p->gameObject().destroyPending_) destroyQueue_.push_back(o->LifeToken());
    }
}

std::vector<GameObject*> Scene::Roots() const {
    std::vector<GameObject*> r;
    for (auto& o : objects_)
        if (!o->transform().parent()) r.push_back(o.get());
    return r;
}

void Scene::Clear() {
    // OnDestroy may create objects of its own; a few rounds sweep those too.
    for (int round = 0; round < 4 && !objects_.empty(); ++round) {
        std::vector<GameObject*> roots = Roots();
        DestroyTrees(roots.data(), roots.size());
        FlushDestroyed();
    }
    setupReports_.clear();
}

bool Scene::FirstSetupReport(const Component& c, std::string_view what) {
    std::string key = std::to_string(c.instanceId());
    key += ':';
    key += what;
    return setupReports_.insert(std::move(key)).second;
}

}  // namespace zel

namespace zel {

GameObject* Scene::Find(std::string_view name) const {
    for (auto& o : objects_)
        if (o->name == name && o->activeInHierarchy()) return o.get();
    return nullptr;
}

}  // namespace zel
