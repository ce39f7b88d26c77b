// Template loading (with self-reference) and instantiation.
#include "engine/scene/Template.h"

#include <filesystem>
#include <map>

#include "engine/core/Log.h"
#include "engine/run/World.h"
#include "engine/scene/SceneLoader.h"

namespace zel {
namespace {

// Templates being read right now, so a template that refers to itself gets the same object
// instead of recursing.
std::map<std::pair<World*, std::string>, std::shared_ptr<Template>>& Loading() {
    // Keyed by world as well as path, so two worlds reading the same file do not share a half-read
    // template.
    static std::map<std::pair<World*, std::string>, std::shared_ptr<Template>> m;
    return m;
}

// Copies being built right now, one inside another's OnCreate.
int gInstantiateDepth = 0;

// Shared end of both Instantiate forms; each failure is logged here and gives null.
GameObject* Make(World& world, const Template& tpl, const BuildOptions& options) {
    // A template that refers to itself is handed out before its parse has ended, and its root list
    // is empty until then.
    if (tpl.desc().roots.empty()) {
        Log::Error("Instantiate: template " + tpl.path() + " is empty or not loaded yet");
        return nullptr;
    }
    if (gInstantiateDepth >= kMaxInstantiateDepth) {
        // A template whose OnCreate copies itself would otherwise recurse until the stack ends.
        Log::Error("Instantiate: template " + tpl.path() + " not copied: copies nest more than " +
                   std::to_string(kMaxInstantiateDepth) +
                   " deep (an OnCreate that instantiates its own template?)");
        return nullptr;
    }
    std::vector<GameObject*> roots;
    std::string error;
    // The count covers the whole build, in which OnCreate runs, so an Instantiate from there sees
    // it raised. With a limit of 32, the 33rd nested copy is refused.
    ++gInstantiateDepth;
    const bool built = SceneLoader::Build(world, tpl.desc(), options, &roots, error);
    --gInstantiateDepth;
    if (!built) {
        Log::Error(error);
        return nullptr;
    }
    return roots.empty() ? nullptr : roots[0];
}

}  // namespace

const std::string& Template::name() const {
    // Static, because the function returns a reference that must outlive the call.
    static const std::string kNone;
    return desc_.roots.empty() ? kNone : desc_.objects[static_cast<size_t>(desc_.roots[0])].name;
}

std::shared_ptr<Template> Template::Load(World& world, const std::string& contentPath,
                                         std::string& error) {
    auto key = std::make_pair(&world, contentPath);
    auto& loading = Loading();
    // Reached when reading the template leads back to itself. The caller gets the same object that
    // the outer call is still filling.
    if (auto it = loading.find(key); it != loading.end()) return it->second;
    auto t = std::make_shared<Template>(contentPath);
    // Must be marked before ParseFile, whose value check can ask for this very template; otherwise
    // that request would start reading the file again.
    loading[key] = t;
    // Unmarked however the read ends, so a later load never gets the half-read template.
    struct Unmark {
        std::map<std::pair<World*, std::string>, std::shared_ptr<Template>>& m;
        std::pair<World*, std::string> key;
        ~Unmark() { m.erase(key); }
    } unmark{loading, key};
    bool ok = SceneLoader::ParseFile(world, contentPath, true, t->desc_, error);
    if (!ok) world.assets().Forget<Template>(contentPath);  // a self-reference may have cached it
    return ok ? t : nullptr;
}

std::shared_ptr<Template> Template::FromText(World& world, const std::string& text,
                                             const std::string& file, std::string& error) {
    auto t = std::make_shared<Template>(file);
    if (!SceneLoader::ParseText(world, text, file, true, t->desc_, error)) return nullptr;
    return t;
}

// Reads on first use and remembers the outcome either way. A failure is logged once and gives null
// on later calls. A default reference has no world and gives null; one made from a ready template
// returns that.
const Template* TemplateRef::get() const {
    if (loaded_ || failed_ || !world_) return loaded_.get();
    std::string error;
    loaded_ = world_->assets().Load<Template>(path_, error);
    if (!loaded_) {
        failed_ = true;
        Log::Error(error);
    }
    return loaded_.get();
}

// Without a world there is no path to read again, so a template given as read is kept. Pointers
// from an earlier get() are no longer kept alive by this reference.
void TemplateRef::Release() {
    if (!world_ || !loaded_) return;
    world_->assets().Forget<Template>(path_);
    loaded_.reset();
}

bool FieldCodec<TemplateRef>::Read(const Json& j, TemplateRef& v, LoadContext& ctx,
                                   std::string& err) {
    // JSON null clears the reference and counts as success.
    if (j.is_null()) return v = TemplateRef(), true;
    if (!j.is_string()) return err = "expected an asset path", false;
    const std::string path = j.get<std::string>();
    // With the error code, a failed lookup does not throw and counts as not found.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(ctx.world().ContentPath(path), ec))
        return err = path + ": file not found", false;
    v = TemplateRef(ctx.world(), path);
    return true;
}

// setPose stays false, so the root keeps the template's own transform as local values.
GameObject* Instantiate(World& world, const Template& tpl, Transform* parent) {
    BuildOptions o;
    o.parent = parent;
    o.rootSuffix = "(Clone)";
    return Make(world, tpl, o);
}

GameObject* Instantiate(World& world, const Template& tpl, const Vec3& position,
                        const Quat& rotation, Transform* parent) {
    BuildOptions o;
    o.parent = parent;
    o.setPose = true;
    o.position = position;
    o.rotation = rotation;
    o.rootSuffix = "(Clone)";
    return Make(world, tpl, o);
}

}  // namespace zel
