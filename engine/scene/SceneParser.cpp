// The scene file's structure, read into a plain description.
#include "engine/scene/SceneParser.h"

#include <map>

#include "engine/core/Log.h"
#include "engine/scene/ContentFile.h"
#include "engine/scene/ProjectSettings.h"
#include "engine/scene/TypeRegistry.h"

namespace zel {
namespace {

// Skips empty entries, so layer slots without a name leave no gap in a message: "Default", "",
// "Water" gives "Default, Water". An empty list gives an empty string.
std::string Join(const std::vector<std::string>& names) {
    std::string s;
    for (const auto& n : names) {
        if (n.empty()) continue;
        if (!s.empty()) s += ", ";
        s += n;
    }
    return s;
}

// One parse of one file. Scene or Template starts the walk; Object recurses through the children,
// handing the transform and components blocks to their own readers, and Ids runs last over the
// finished list. The first problem writes error_ and returns false through every level, so a
// failed parse leaves out_ partly filled, with default entries for objects whose reading had not
// ended.
class SceneParserImpl {
public:
    SceneParserImpl(const ProjectSettings& settings, SceneDesc& out, std::string& error)
        : settings_(settings), out_(out), error_(error) {}

    // Reads the {"objects": [...]} form. Each list entry becomes a root with parent -1, and roots
    // keeps the file's order. An empty list is accepted and gives a scene without objects.
    bool Scene(const Json& j) {
        if (!j.is_object()) return Fail("", "expected a scene object {\"objects\": [...]}");
        // Keys are checked before "objects" is looked for, so a misspelling such as "object" is
        // reported as an unknown key at its own path, not as a missing list.
        for (auto it = j.begin(); it != j.end(); ++it)
            if (it.key() != "objects")
                return Fail("/" + Excerpt(it.key()),
                            "unknown key; a scene file holds only \"objects\"");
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

    // The whole file is the one root, so its JSON path is the empty string and its children start
    // at "/children/0". The root is listed only after its whole tree was read; until then roots
    // stays empty, which is how other code can tell a half-read template.
    bool Template(const Json& j) {
        int index = -1;
        if (!Object(j, "", -1, index)) return false;
        out_.roots.push_back(index);
        return Ids();
    }

private:
    // Returns false so that callers can write "return Fail(...)" and stop at once. Later steps
    // must not run after it, or they could replace the first message.
    bool Fail(const std::string& path, const std::string& what) {
        error_ = ContentFile::Error(out_.file, path, what);
        return false;
    }

    // Reads one object and, through recursion, everything below it. `index` receives its place in
    // out_.objects, which the caller needs for its own root or child list. `parent` is such an
    // index too, or -1 for a root.
    bool Object(const Json& j, const std::string& path, int parent, int& index) {
        if (!j.is_object()) return Fail(path, "expected an object {\"name\": ..., ...}");
        static const char* kKeys[] = {"name", "tag",       "layer",      "active",
                                      "id",   "transform", "components", "children"};
        // An unknown key is refused before any value is read, so a misspelled "nmae" is named in
        // the message instead of showing up as a missing name.
        for (auto it = j.begin(); it != j.end(); ++it) {
            bool known = false;
            for (const char* k : kKeys) known = known || it.key() == k;
            if (!known)
                return Fail(path + "/" + Excerpt(it.key()),
                            "unknown key; expected name, tag, layer, active, id, transform, "
                            "components or children");
        }
        // Tested before the slot is added: object number 100000 still fits and the next one fails.
        // It also keeps the index well inside an int.
        if (out_.objects.size() >= SceneParser::kMaxObjects)
            return Fail(path, "more than " + std::to_string(SceneParser::kMaxObjects) +
                                  " objects in one file");
        // The slot is claimed before the children are read, which puts every parent before its
        // children. A root with children A and B, where A has a child C, gives root 0, A 1, C 2, B
        // 3. Filling the list after the recursion would break that order.
        index = static_cast<int>(out_.objects.size());
        out_.objects.emplace_back();
        // Work on a local copy: out_.objects grows while the children are read.
        ObjectDesc d;
        d.parent = parent;
        d.path = path;

        // contains must come first: reading an absent key from a const Json object is undefined.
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
                            "unknown tag " + ContentFile::Quote(d.tag) +
                                "; expected one of the project's tags: " + Join(settings_.tags));
        }
        // A layer may be given by name or by number. A name must exist in the project settings; a
        // number is only held to the range, so it can also pick a slot that has no name. A
        // fraction such as 3.0 is not an integer to the JSON library and is refused.
        if (j.contains("layer")) {
            const Json& l = j["layer"];
            std::vector<std::string> names(settings_.layers.begin(), settings_.layers.end());
            if (l.is_string()) {
                d.layer = settings_.LayerIndex(l.get<std::string>());
                if (d.layer < 0)
                    return Fail(path + "/layer",
                                "unknown layer " + ContentFile::Quote(l.get<std::string>()) +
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
        // Ids are kept as text, so the integer 7 and the string "7" are the same id and clash in
        // Ids. An explicitly empty string is refused because an empty d.id means that the object
        // has none.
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
        // Only now does the finished copy replace the default entry claimed above. It is looked up
        // by index because growth of the vector during the recursion may have moved its elements.
        out_.objects[static_cast<size_t>(index)] = std::move(d);
        return true;
    }

    // Keys left out keep the defaults of ObjectDesc: position 0, identity rotation, scale 1. The
    // number readers fill `err` with the bare reason, and the file and JSON path are added once,
    // after the chain of cases.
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
                // A single number means uniform scale: 2 is read into x and then spread to (2, 2,
                // 2). The assignment to ok ends at the comma, so the spread does not affect the
                // result.
                if (it->is_number())
                    ok = detail::ReadFloat(*it, d.scale.x, err), d.scale = Vec3(d.scale.x);
                else
                    ok = detail::ReadFloats(*it, &d.scale.x, 3, 3, err);
            } else
                return Fail(path + "/" + Excerpt(k),
                            "unknown key; expected position, rotation or scale");
            if (!ok) {
                error_ = ContentFile::ValueError(out_.file, path + "/" + k, err);
                return false;
            }
        }
        return true;
    }

    // Turns each entry into a ComponentDesc, in file order. Field names are matched against the
    // registered type here, while their values are only carried along for the builder.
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
            // The type is resolved before the loop over the keys because every other key is looked
            // up in it; where "type" stands among the keys therefore does not matter.
            cd.type = TypeRegistry::Get().Find(typeName);
            if (!cd.type)
                return Fail(cpath + "/type",
                            "unknown component type " + ContentFile::Quote(typeName));
            for (auto it = c.begin(); it != c.end(); ++it) {
                const std::string& k = it.key();
                // "type" and "enabled" are taken before the field lookup, so a registered field
                // with either name could not be set from a file.
                if (k == "type") continue;
                if (k == "enabled") {
                    if (!it->is_boolean())
                        return Fail(cpath + "/enabled", "expected true or false");
                    cd.enabled = it->get<bool>();
                    continue;
                }
                // A registered field wins over the ignore list. An ignored key is dropped without
                // a message, and any other key is an error.
                const FieldInfo* f = cd.type->FindField(k);
                if (!f && cd.type->Ignores(k)) continue;
                if (!f) return Fail(cpath + "/" + Excerpt(k), UnknownField(*cd.type, k));
                // Keeps a pointer to the registered field and the path of the value, so that a
                // value refused later can still be reported at its place in the file.
                cd.fields.push_back({f, *it, cpath + "/" + k});
            }
            d.components.push_back(std::move(cd));
        }
        return true;
    }

    // Lists "enabled" first, since it is accepted on every component without being among the
    // type's fields.
    static std::string UnknownField(const TypeInfo& t, const std::string& k) {
        std::vector<std::string> names{"enabled"};
        for (const auto& f : t.fields) names.push_back(f.name);
        return "unknown field " + ContentFile::Quote(k) + " of " + t.name +
               "; expected one of: " + Join(names);
    }

    // A template's root has an empty path, which would leave a hole in the sentence.
    static std::string Where(const std::string& path) { return path.empty() ? "the root" : path; }

    // Requires ids to be unique across the whole file, not just among siblings. It runs after the
    // tree is complete, and objects without an id are skipped. emplace keeps the first holder, so
    // the error stands at the later object and names the earlier one: if a template's root and its
    // first child share an id, the message is at "/children/0/id" and says it is used by the root.
    bool Ids() {
        std::map<std::string, size_t> seen;
        for (size_t i = 0; i < out_.objects.size(); ++i) {
            const ObjectDesc& o = out_.objects[i];
            if (o.id.empty()) continue;
            auto [it, fresh] = seen.emplace(o.id, i);
            if (!fresh)
                return Fail(o.path + "/id", "id " + ContentFile::Quote(o.id) +
                                                " is already used by " +
                                                Where(out_.objects[it->second].path));
        }
        return true;
    }

    static constexpr int kMaxDepth = SceneParser::kMaxDepth;
    const ProjectSettings& settings_;
    SceneDesc& out_;
    std::string& error_;
    int depth_ = 0;
};

}  // namespace

// Appends to out.objects and out.roots without clearing them, so the caller must pass a fresh
// description with file and isTemplate already set.
bool SceneParser::Parse(const ProjectSettings& settings, const Json& j, SceneDesc& out,
                        std::string& error) {
    SceneParserImpl p(settings, out, error);
    return out.isTemplate ? p.Template(j) : p.Scene(j);
}

}  // namespace zel
