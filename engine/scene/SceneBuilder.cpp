// Field values read into objects (detached ones while checking, live ones while building).
#include "engine/scene/SceneBuilder.h"

#include <cctype>
#include <memory>
#include <sstream>

#include "engine/run/World.h"
#include "engine/scene/ContentFile.h"
#include "engine/scene/TypeRegistry.h"

namespace zel {
namespace {

// Reads field values into the objects built for a description (detached ones while checking,
// live ones while building) and resolves the references between them.
class BuildContext final : public LoadContext {
public:
    // Keeps references rather than copies, so desc and objects must outlive the context. objects
    // runs parallel to desc.objects: index i in one is index i in the other, which is also how a
    // found target becomes a live object.
    BuildContext(World& world, const SceneDesc& desc, const std::vector<GameObject*>& objects)
        : world_(world), desc_(desc), objects_(objects) {}

    World& world() override { return world_; }
    const std::string& file() const override { return desc_.file; }
    // Called by field readers while ReadFields runs. The path is copied now because fieldPath_
    // moves on to the next field, and ResolveAll still needs it to name the right one in an error.
    void ResolveLater(const Json& value,
                      std::function<bool(GameObject&, std::string&)> assign) override {
        pending_.push_back({value, fieldPath_ ? *fieldPath_ : std::string(), std::move(assign)});
    }

    // Pairs components by position: description k is read into component k of the same object, so
    // callers must add components in description order. Stops at the first bad value, leaving
    // earlier fields already written; both callers then discard the objects.
    bool ReadFields(std::string& error) {
        for (size_t i = 0; i < desc_.objects.size(); ++i) {
            const ObjectDesc& od = desc_.objects[i];
            GameObject& go = *objects_[i];
            for (size_t k = 0; k < od.components.size(); ++k) {
                Component& c = *go.components()[k];
                for (const FieldDesc& f : od.components[k].fields) {
                    fieldPath_ = &f.path;
                    std::string err;
                    if (!f.field->read(c, f.value, *this, err)) {
                        error = ContentFile::ValueError(desc_.file, f.path,
                                                        err.empty() ? "bad value" : err);
                        return false;
                    }
                }
            }
        }
        fieldPath_ = nullptr;
        return true;
    }

    // Runs after ReadFields, so an assign callback sees targets whose plain fields are already
    // filled in. An integer ref is turned into text first, so 12 matches the id "12".
    bool ResolveAll(std::string& error) {
        for (Pending& p : pending_) {
            const Json& r = p.value["ref"];
            std::string key;
            if (r.is_string())
                key = r.get<std::string>();
            else if (r.is_number_integer())
                key = std::to_string(r.get<long long>());
            else
                return Fail(error, p.path, "expected {\"ref\": \"id-or-path\"}");
            int target = Find(key);
            if (target < 0)
                return Fail(
                    error, p.path,
                    "no object with id or path " + ContentFile::Quote(key) + " in this file");
            std::string err;
            if (!p.assign(*objects_[static_cast<size_t>(target)], err))
                return Fail(error, p.path, "reference " + ContentFile::Quote(key) + ": " + err);
        }
        pending_.clear();
        return true;
    }

private:
    struct Pending {
        Json value;
        std::string path;
        std::function<bool(GameObject&, std::string&)> assign;
    };

    bool Fail(std::string& error, const std::string& path, const std::string& what) {
        error = ContentFile::Error(desc_.file, path, what);
        return false;
    }

    // A local id first; otherwise a path of names. In a scene the path starts with a root's
    // name; in a template it starts below the root (the root's own name may lead it).
    int Find(const std::string& key) const {
        // The whole key is compared before it is split, so an id wins over a path that reads the
        // same.
        for (size_t i = 0; i < desc_.objects.size(); ++i)
            if (desc_.objects[i].id == key) return static_cast<int>(i);
        std::vector<std::string> parts;
        std::stringstream ss(key);
        // Empty pieces are dropped, so "/Arm//Hand/" becomes Arm, Hand.
        for (std::string part; std::getline(ss, part, '/');)
            if (!part.empty()) parts.push_back(part);
        if (desc_.isTemplate && !desc_.roots.empty()) {
            int root = desc_.roots[0];
            // With a root "Tank" that has a child "Gun", "Gun" is found here, while "Tank/Gun"
            // fails and is retried without its first part. A child that shares the root's name is
            // therefore preferred over the root itself.
            int t = Walk(root, parts, 0);
            if (t < 0 && !parts.empty() &&
                parts[0] == desc_.objects[static_cast<size_t>(root)].name)
                t = Walk(root, parts, 1);
            return t;
        }
        if (parts.empty()) return -1;
        // The first root with a matching name decides the result; a later root of the same name is
        // not tried.
        for (int root : desc_.roots)
            if (desc_.objects[static_cast<size_t>(root)].name == parts[0])
                return Walk(root, parts, 1);
        return -1;
    }

    // Follows parts[start] onwards down the children and returns an object index, or -1 when a
    // name has no match. Each level takes the first child of that name without backtracking. When
    // start equals parts.size(), the result is from itself.
    int Walk(int from, const std::vector<std::string>& parts, size_t start) const {
        int cur = from;
        for (size_t i = start; i < parts.size(); ++i) {
            int next = -1;
            for (int c : desc_.objects[static_cast<size_t>(cur)].children)
                if (desc_.objects[static_cast<size_t>(c)].name == parts[i]) {
                    next = c;
                    break;
                }
            if (next < 0) return -1;
            cur = next;
        }
        return cur;
    }

    World& world_;
    const SceneDesc& desc_;
    const std::vector<GameObject*>& objects_;
    // Points into desc_ at the field being read.
    const std::string* fieldPath_ = nullptr;
    std::vector<Pending> pending_;
};

// Tries every value on objects that belong to no scene list and are never switched on, so no
// callback runs and the scene does not change.
}  // namespace

// Shares BuildContext with Build, so both apply the same field and reference checks. The scratch
// objects are never parented to each other; paths still resolve because the search walks the
// description's child indices.
bool SceneBuilder::TryValues(World& world, const SceneDesc& desc, std::string& error) {
    std::vector<std::unique_ptr<GameObject>> scratch;
    std::vector<GameObject*> objects;
    scratch.reserve(desc.objects.size());
    for (const ObjectDesc& od : desc.objects) {
        scratch.push_back(std::make_unique<GameObject>(world.scene(), od.name));
        GameObject& go = *scratch.back();
        // Switched off before any component is added, so each one joins an object that is already
        // inactive.
        go.SetActive(false);
        for (const ComponentDesc& cd : od.components) go.AddComponent(*cd.type);
        objects.push_back(&go);
    }
    BuildContext ctx(world, desc, objects);
    bool ok = ctx.ReadFields(error) && ctx.ResolveAll(error);
    // Later objects first, as the scene destroys children before parents.
    while (!scratch.empty()) scratch.pop_back();
    return ok;
}

namespace {

// The load under way: the outermost Build and the copies made inside its OnCreate calls.
struct LoadBudget {
    int depth = 0;
    // Objects counted over the whole nest of builds, not per call.
    size_t made = 0;
    std::string refusal;  // the first refusal; set, the outermost Build fails with it
};
LoadBudget gLoad;

}  // namespace

// Creates every object in a waiting state, fills the fields, resolves references, and only then
// lets OnCreate and OnEnable run through FinishBuild. An OnCreate can call Build again, which is
// why the budget is shared through gLoad.
bool SceneBuilder::Build(World& world, const SceneDesc& desc, const BuildOptions& options,
                         std::vector<GameObject*>* roots, std::string& error) {
    const bool outermost = gLoad.depth == 0;
    if (outermost) gLoad = LoadBudget{};
    // Checked before anything is created or depth is raised. A 10-object template that copies
    // itself adds 10 per level until the sum passes the limit; from then on the stored refusal
    // turns down every further nested build.
    if (!gLoad.refusal.empty() || gLoad.made + desc.objects.size() > kMaxObjectsPerLoad) {
        if (gLoad.refusal.empty())
            gLoad.refusal = ContentFile::Error(
                desc.file, "/",
                "one load would make more than " + std::to_string(kMaxObjectsPerLoad) +
                    " objects (a template that copies itself, or its own copier, many times?)");
        error = gLoad.refusal;
        return false;
    }
    gLoad.made += desc.objects.size();
    ++gLoad.depth;
    // Lowers depth on every way out, including an exception; otherwise the next load would not
    // count as outermost and would inherit the old totals.
    struct Leave {
        ~Leave() { --gLoad.depth; }
    } leave;
    Scene& scene = world.scene();
    std::vector<GameObject*> objects(desc.objects.size(), nullptr);
    for (size_t i = 0; i < desc.objects.size(); ++i) {
        const ObjectDesc& od = desc.objects[i];
        // A parent must come before its children in desc.objects, since its pointer is read from
        // the slots already filled.
        Transform* parent =
            od.parent >= 0 ? &objects[static_cast<size_t>(od.parent)]->transform() : options.parent;
        // Only roots get the suffix. Reference paths compare description names, so a suffixed root
        // is still found by its original name.
        std::string name = od.parent >= 0 ? od.name : od.name + options.rootSuffix;
        GameObject* go = scene.CreateForBuild(std::move(name), parent);
        go->tag = od.tag;
        go->SetLayer(od.layer);
        go->SetActive(od.active);
        Transform& t = go->transform();
        t.SetLocalPosition(od.position);
        t.SetLocalRotation(od.rotation);
        t.SetLocalScale(od.scale);
        for (const ComponentDesc& cd : od.components) {
            Component* c = go->AddComponent(*cd.type);
            // The object is still building, so this records the state without running callbacks.
            if (!cd.enabled) c->SetEnabled(false);
        }
        objects[i] = go;
    }
    // Refs, since callbacks run during FinishBuild may delete a root; get() then gives null.
    std::vector<Ref<GameObject>> rootRefs;
    for (int r : desc.roots) rootRefs.emplace_back(objects[static_cast<size_t>(r)]);
    // Replaces the position and rotation of the first root only, before any OnCreate can read
    // them.
    if (options.setPose && !desc.roots.empty())
        objects[static_cast<size_t>(desc.roots[0])]->transform().SetPositionAndRotation(
            options.position, options.rotation);

    BuildContext ctx(world, desc, objects);
    bool ok = false;
    // An exception from reading a value is turned into an ordinary failure, so the half-built
    // objects are still removed below.
    try {
        ok = ctx.ReadFields(error) && ctx.ResolveAll(error);
    } catch (const std::exception& e) {
        error = desc.file + ": " + e.what();
    }
    if (!ok) {
        // No component has been created yet, so this teardown runs neither OnDisable nor
        // OnDestroy.
        for (auto& r : rootRefs) scene.DestroyImmediate(r.get());
        return false;
    }
    if (roots) {
        roots->clear();
        for (auto& r : rootRefs) roots->push_back(r.get());
    }
    // OnCreate may destroy or re-parent other roots; finish the ones still being built.
    for (auto& r : rootRefs)
        if (GameObject* go = r.get(); go && go->building()) scene.FinishBuild(*go);
    // A nested refusal made only the inner Build fail, and the OnCreate that called it may have
    // ignored that. The outermost call therefore fails the whole load, this time with OnDestroy
    // for components already created, and empties roots so that no deleted object is handed back.
    if (outermost && !gLoad.refusal.empty()) {
        error = gLoad.refusal;
        for (auto& r : rootRefs) scene.DestroyImmediate(r.get());
        if (roots) roots->clear();
        return false;
    }
    return true;
}

}  // namespace zel
