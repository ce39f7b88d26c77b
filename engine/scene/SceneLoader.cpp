// Scene loading in three steps: read the JSON into a SceneDesc, try every value on detached
// objects, then build the live tree. Only the first two can fail on bad data.
#include "engine/scene/SceneLoader.h"

#include <cctype>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "engine/run/World.h"
#include "engine/scene/TypeRegistry.h"

namespace zel {
namespace {

std::string Join(const std::vector<std::string>& names) {
    std::string s;
    for (const auto& n : names) {
        if (n.empty()) continue;
        if (!s.empty()) s += ", ";
        s += n;
    }
    return s;
}

std::string Quoted(const std::string& s) {
    return "'" + s + "'";
}

// Field readers report where inside a value they failed as "[i]: ..." (list position) or
// "key: ..." (a bare key of an object value); fold those into the JSON path.
std::string PathedError(const std::string& file, std::string path, std::string err) {
    for (;;) {
        size_t colon = err.find(": ");
        if (colon == std::string::npos || colon == 0) break;
        std::string head = err.substr(0, colon);
        if (head.front() == '[' && head.back() == ']') {
            head = head.substr(1, head.size() - 2);
        }
        bool bare = !head.empty();
        for (char ch : head)
            bare = bare && (std::isalnum(static_cast<unsigned char>(ch)) || ch == '_');
        if (!bare) break;
        path += "/" + head;
        err = err.substr(colon + 2);
    }
    return file + ": " + (path.empty() ? "/" : path) + ": " + err;
}

// Reads the JSON of one file into a SceneDesc; checks structure, names and types, not values.
class Parser {
public:
    Parser(const ProjectSettings& settings, SceneDesc& out, std::string& error)
        : settings_(settings), out_(out), error_(error) {}

    bool Scene(const Json& j) {
        if (!j.is_object()) return Fail("", "expected a scene object {\"objects\": [...]}");
        for (auto it = j.begin(); it != j.end(); ++it)
            if (it.key() != "objects")
                return Fail("/" + it.key(), "unknown key; a scene file holds only \"objects\"");
        if (!j.contains("objects")) return Fail("", "expected \"objects\": a list of objects");
        const Json& objs = j["objects"];
        if (!objs.is_array()) return Fail("/objects", "expected a list of objects");
        for (size_t i = 0; i < objs.size(); ++i) {
            int index = -1;
            if (!Object(objs[i], "/objects/" + std::to_string(i), -1, index)) return false;
            out_.roots.push_back(index);
        }
        return Ids();
    }

    bool Template(const Json& j) {
        int index = -1;
        if (!Object(j, "", -1, index)) return false;
        out_.roots.push_back(index);
        return Ids();
    }

private:
    bool Fail(const std::string& path, const std::string& what) {
        error_ = out_.file + ": " + (path.empty() ? "/" : path) + ": " + what;
        return false;
    }

    bool Object(const Json& j, const std::string& path, int parent, int& index) {
        if (!j.is_object()) return Fail(path, "expected an object {\"name\": ..., ...}");
        static const char* kKeys[] = {"name", "tag",       "layer",      "active",
                                      "id",   "transform", "components", "children"};
        for (auto it = j.begin(); it != j.end(); ++it) {
            bool known = false;
            for (const char* k : kKeys) known = known || it.key() == k;
            if (!known)
                return Fail(path + "/" + it.key(),
                            "unknown key; expected name, tag, layer, active, id, transform, "
                            "components or children");
        }
        index = static_cast<int>(out_.objects.size());
        out_.objects.emplace_back();
        // Work on a local copy: out_.objects grows while the children are read.
        ObjectDesc d;
        d.parent = parent;
        d.path = path;

        if (!j.contains("name") || !j["name"].is_string())
            return Fail(path + "/name", "expected the object's name as a string");
        d.name = j["name"].get<std::string>();
        if (j.contains("tag")) {
            const Json& t = j["tag"];
            if (!t.is_string()) return Fail(path + "/tag", "expected a tag name");
            d.tag = t.get<std::string>();
            bool found = false;
            for (const auto& known : settings_.tags) found = found || known == d.tag;
            if (!found)
                return Fail(path + "/tag",
                            "unknown tag " + Quoted(d.tag) +
                                "; expected one of the project's tags: " + Join(settings_.tags));
        }
        if (j.contains("layer")) {
            const Json& l = j["layer"];
            std::vector<std::string> names(settings_.layers.begin(), settings_.layers.end());
            if (l.is_string()) {
                d.layer = settings_.LayerIndex(l.get<std::string>());
                if (d.layer < 0)
                    return Fail(path + "/layer",
                                "unknown layer " + Quoted(l.get<std::string>()) +
                                    "; expected one of the project's layers: " + Join(names));
            } else if (l.is_number_integer() && l.get<long long>() >= 0 &&
                       l.get<long long>() < ProjectSettings::kMaxLayers) {
                d.layer = static_cast<int>(l.get<long long>());
            } else {
                return Fail(path + "/layer", "expected a layer name or a layer number 0 to 31");
            }
        }
        if (j.contains("active")) {
            if (!j["active"].is_boolean()) return Fail(path + "/active", "expected true or false");
            d.active = j["active"].get<bool>();
        }
        if (j.contains("id")) {
            const Json& id = j["id"];
            if (id.is_string() && !id.get<std::string>().empty())
                d.id = id.get<std::string>();
            else if (id.is_number_integer())
                d.id = std::to_string(id.get<long long>());
            else
                return Fail(path + "/id", "expected a non-empty string or an integer");
        }
        if (j.contains("transform") && !Transform(j["transform"], path + "/transform", d))
            return false;
        if (j.contains("components") && !Components(j["components"], path + "/components", d))
            return false;
        if (j.contains("children")) {
            const Json& ch = j["children"];
            if (!ch.is_array()) return Fail(path + "/children", "expected a list of objects");
            // The hierarchy code walks trees recursively; keep hostile files off the stack limit.
            if (++depth_ > kMaxDepth)
                return Fail(path + "/children",
                            "objects nested deeper than " + std::to_string(kMaxDepth) + " levels");
            for (size_t i = 0; i < ch.size(); ++i) {
                int child = -1;
                if (!Object(ch[i], path + "/children/" + std::to_string(i), index, child))
                    return false;
                d.children.push_back(child);
            }
            --depth_;
        }
        out_.objects[static_cast<size_t>(index)] = std::move(d);
        return true;
    }

    bool Transform(const Json& j, const std::string& path, ObjectDesc& d) {
        if (!j.is_object())
            return Fail(path,
                        "expected {\"position\": [x, y, z], \"rotation\": ..., \"scale\": ...}");
        std::string err;
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& k = it.key();
            bool ok = true;
            if (k == "position")
                ok = detail::ReadFloats(*it, &d.position.x, 3, 3, err);
            else if (k == "rotation")
                ok = detail::ReadRotation(*it, d.rotation, err);
            else if (k == "scale") {
                if (it->is_number())
                    d.scale = Vec3(it->get<float>());
                else
                    ok = detail::ReadFloats(*it, &d.scale.x, 3, 3, err);
            } else
                return Fail(path + "/" + k, "unknown key; expected position, rotation or scale");
            if (!ok) return Fail(path + "/" + k, err);
        }
        return true;
    }

    bool Components(const Json& j, const std::string& path, ObjectDesc& d) {
        if (!j.is_array()) return Fail(path, "expected a list of components");
        for (size_t i = 0; i < j.size(); ++i) {
            const Json& c = j[i];
            std::string cpath = path + "/" + std::to_string(i);
            if (!c.is_object())
                return Fail(cpath, "expected a component {\"type\": \"TypeName\", ...}");
            if (!c.contains("type") || !c["type"].is_string())
                return Fail(cpath + "/type", "expected the component's type name as a string");
            std::string typeName = c["type"].get<std::string>();
            ComponentDesc cd;
            cd.path = cpath;
            cd.type = TypeRegistry::Get().Find(typeName);
            if (!cd.type)
                return Fail(cpath + "/type", "unknown component type " + Quoted(typeName));
            for (auto it = c.begin(); it != c.end(); ++it) {
                const std::string& k = it.key();
                if (k == "type") continue;
                if (k == "enabled") {
                    if (!it->is_boolean())
                        return Fail(cpath + "/enabled", "expected true or false");
                    cd.enabled = it->get<bool>();
                    continue;
                }
                const FieldInfo* f = cd.type->FindField(k);
                if (!f) return Fail(cpath + "/" + k, UnknownField(*cd.type, k));
                cd.fields.push_back({f, *it, cpath + "/" + k});
            }
            d.components.push_back(std::move(cd));
        }
        return true;
    }

    static std::string UnknownField(const TypeInfo& t, const std::string& k) {
        std::vector<std::string> names{"enabled"};
        for (const TypeInfo* b = &t; b; b = b->base)
            for (const auto& f : b->fields) names.push_back(f.name);
        return "unknown field " + Quoted(k) + " of " + t.name + "; expected one of: " + Join(names);
    }

    static std::string Where(const std::string& path) { return path.empty() ? "the root" : path; }

    bool Ids() {
        std::map<std::string, size_t> seen;
        for (size_t i = 0; i < out_.objects.size(); ++i) {
            const ObjectDesc& o = out_.objects[i];
            if (o.id.empty()) continue;
            auto [it, fresh] = seen.emplace(o.id, i);
            if (!fresh)
                return Fail(o.path + "/id", "id " + Quoted(o.id) + " is already used by " +
                                                Where(out_.objects[it->second].path));
        }
        return true;
    }

    static constexpr int kMaxDepth = 200;
    const ProjectSettings& settings_;
    SceneDesc& out_;
    std::string& error_;
    int depth_ = 0;
};

// Reads field values into the objects built for a description (detached ones while checking,
// live ones while building) and resolves the references between them.
class BuildContext final : public LoadContext {
public:
    BuildContext(World& world, const SceneDesc& desc, const std::vector<GameObject*>& objects)
        : world_(world), desc_(desc), objects_(objects) {}

    World& world() override { return world_; }
    const std::string& file() const override { return desc_.file; }
    void ResolveLater(const Json& value,
                      std::function<bool(GameObject&, std::string&)> assign) override {
        pending_.push_back({value, fieldPath_ ? *fieldPath_ : std::string(), std::move(assign)});
    }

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
                        error = PathedError(desc_.file, f.path, err.empty() ? "bad value" : err);
                        return false;
                    }
                }
            }
        }
        fieldPath_ = nullptr;
        return true;
    }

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
                return Fail(error, p.path,
                            "no object with id or path " + Quoted(key) + " in this file");
            std::string err;
            if (!p.assign(*objects_[static_cast<size_t>(target)], err))
                return Fail(error, p.path, "reference " + Quoted(key) + ": " + err);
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
        error = desc_.file + ": " + path + ": " + what;
        return false;
    }

    // A local id first; otherwise a path of names. In a scene the path starts with a root's
    // name; in a template it starts below the root (the root's own name may lead it).
    int Find(const std::string& key) const {
        for (size_t i = 0; i < desc_.objects.size(); ++i)
            if (desc_.objects[i].id == key) return static_cast<int>(i);
        std::vector<std::string> parts;
        std::stringstream ss(key);
        for (std::string part; std::getline(ss, part, '/');)
            if (!part.empty()) parts.push_back(part);
        if (desc_.isTemplate && !desc_.roots.empty()) {
            int root = desc_.roots[0];
            int t = Walk(root, parts, 0);
            if (t < 0 && !parts.empty() &&
                parts[0] == desc_.objects[static_cast<size_t>(root)].name)
                t = Walk(root, parts, 1);
            return t;
        }
        if (parts.empty()) return -1;
        for (int root : desc_.roots)
            if (desc_.objects[static_cast<size_t>(root)].name == parts[0])
                return Walk(root, parts, 1);
        return -1;
    }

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
    const std::string* fieldPath_ = nullptr;
    std::vector<Pending> pending_;
};

// Tries every value on objects that belong to no scene list and are never switched on, so no
// callback runs and the scene does not change.
bool TryValues(World& world, const SceneDesc& desc, std::string& error) {
    std::vector<std::unique_ptr<GameObject>> scratch;
    std::vector<GameObject*> objects;
    scratch.reserve(desc.objects.size());
    for (const ObjectDesc& od : desc.objects) {
        scratch.push_back(std::make_unique<GameObject>(world.scene(), od.name));
        GameObject& go = *scratch.back();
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

}  // namespace

std::string SceneLoader::DisplayPath(const std::filesystem::path& file) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path abs = fs::absolute(file, ec).lexically_normal();
    if (ec) return file.string();
    fs::path cwd = fs::current_path(ec);
    if (ec) return abs.string();
    fs::path rel = abs.lexically_relative(cwd);
    if (!rel.empty() && *rel.begin() != "..") return rel.string();
    return abs.string();
}

bool SceneLoader::ReadFile(const std::filesystem::path& file, std::string& text,
                           std::string& error) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        error = DisplayPath(file) + ": file not found";
        return false;
    }
    if (std::filesystem::is_directory(file, ec)) {
        error = DisplayPath(file) + ": expected a file, found a folder";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    if (!in.good() && !in.eof()) {
        error = DisplayPath(file) + ": cannot be read";
        return false;
    }
    text = ss.str();
    return true;
}

bool SceneLoader::ParseJson(const std::string& text, const std::string& file, Json& out,
                            std::string& error) {
    try {
        out = Json::parse(text, nullptr, true, /*ignore_comments=*/true);
        return true;
    } catch (const Json::parse_error& e) {
        // "[json.exception.parse_error.101] parse error at line 3, column 5: ..." -> from "line"
        std::string what = e.what();
        size_t at = what.find("at line ");
        what = at == std::string::npos ? what : what.substr(at + 3);
        error = file + ": " + what;
        return false;
    }
}

bool SceneLoader::ParseText(World& world, const std::string& text, const std::string& file,
                            bool isTemplate, SceneDesc& out, std::string& error) {
    out = SceneDesc{};
    out.file = file;
    out.isTemplate = isTemplate;
    Json j;
    if (!ParseJson(text, file, j, error)) return false;
    try {
        Parser p(world.settings(), out, error);
        if (!(isTemplate ? p.Template(j) : p.Scene(j))) return false;
        return TryValues(world, out, error);
    } catch (const std::exception& e) {
        // A reader that let a JSON exception through: still a load error, not a crash.
        error = file + ": " + e.what();
        return false;
    }
}

bool SceneLoader::ParseFile(World& world, const std::string& contentPath, bool isTemplate,
                            SceneDesc& out, std::string& error) {
    std::filesystem::path full = world.ContentPath(contentPath);
    std::string text;
    if (!ReadFile(full, text, error)) return false;
    return ParseText(world, text, DisplayPath(full), isTemplate, out, error);
}

bool SceneLoader::Build(World& world, const SceneDesc& desc, const BuildOptions& options,
                        std::vector<GameObject*>* roots, std::string& error) {
    Scene& scene = world.scene();
    std::vector<GameObject*> objects(desc.objects.size(), nullptr);
    for (size_t i = 0; i < desc.objects.size(); ++i) {
        const ObjectDesc& od = desc.objects[i];
        Transform* parent =
            od.parent >= 0 ? &objects[static_cast<size_t>(od.parent)]->transform() : options.parent;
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
            if (!cd.enabled) c->SetEnabled(false);
        }
        objects[i] = go;
    }
    std::vector<Ref<GameObject>> rootRefs;
    for (int r : desc.roots) rootRefs.emplace_back(objects[static_cast<size_t>(r)]);
    if (options.setPose && !desc.roots.empty())
        objects[static_cast<size_t>(desc.roots[0])]->transform().SetPositionAndRotation(
            options.position, options.rotation);

    BuildContext ctx(world, desc, objects);
    bool ok = false;
    try {
        ok = ctx.ReadFields(error) && ctx.ResolveAll(error);
    } catch (const std::exception& e) {
        error = desc.file + ": " + e.what();
    }
    if (!ok) {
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
    return true;
}

bool SceneLoader::LoadScene(World& world, const std::string& contentPath, std::string& error) {
    SceneDesc desc;
    if (!ParseFile(world, contentPath, false, desc, error)) return false;
    return Build(world, desc, BuildOptions{}, nullptr, error);
}

}  // namespace zel
