// Defaults match a fresh project: "Default" and "Void" layers that all meet each other; the
// reader of project.json replaces them key by key.
#include "engine/scene/ProjectSettings.h"

#include "engine/scene/ContentFile.h"
#include "engine/scene/FieldCodec.h"

namespace zel {

// Holds a project's layers, tags, scenes and physics values, and answers lookups by name or layer
// index. The constructor sets defaults, then Parse runs SettingsReader over the JSON into a fresh
// object and replaces the caller's settings only if every key was accepted. The collision matrix
// is one 32-bit row per layer, where bit b of row a says whether a meets b. SetLayersCollide
// writes both halves of a pair, which keeps the rows symmetric.
ProjectSettings::ProjectSettings() {
    layers[0] = "Default";
    layers[1] = "TransparentFX";
    layers[2] = "Ignore Raycast";
    layers[4] = "Water";
    layers[5] = "UI";
    layers[8] = "Void";
    collides.fill(0xffffffffu);
}

int ProjectSettings::LayerIndex(const std::string& name) const {
    // An empty string marks an unused slot, so an empty name must never match; without that test
    // it would return the first free slot.
    for (int i = 0; i < kMaxLayers; ++i)
        if (!name.empty() && layers[static_cast<size_t>(i)] == name) return i;
    return -1;
}

bool ProjectSettings::LayersCollide(int a, int b) const {
    // The range test also protects the shift below, which is undefined for a negative count or one
    // of 32 and more.
    if (a < 0 || b < 0 || a >= kMaxLayers || b >= kMaxLayers) return false;
    // With row a = 5 (binary 101), b = 2 gives true and b = 1 gives false.
    return (collides[static_cast<size_t>(a)] >> b) & 1u;
}

void ProjectSettings::SetLayersCollide(int a, int b, bool on) {
    if (a < 0 || b < 0 || a >= kMaxLayers || b >= kMaxLayers) return;
    auto set = [on](uint32_t& row, int bit) {
        if (on)
            row |= 1u << bit;
        else
            row &= ~(1u << bit);
    };
    set(collides[static_cast<size_t>(a)], b);
    set(collides[static_cast<size_t>(b)], a);
}

uint32_t ProjectSettings::LayerMask(std::initializer_list<const char*> names) const {
    uint32_t m = 0;
    for (const char* n : names) {
        int i = LayerIndex(n);
        // Unknown names are skipped without a report. With the default layers, "Default" and "UI"
        // give 1 + 32 = 33, and a list of only unknown names gives 0, which selects no layer.
        if (i >= 0) m |= 1u << i;
    }
    return m;
}

int ProjectSettings::SceneIndex(const std::string& name) const {
    for (size_t i = 0; i < scenes.size(); ++i)
        if (scenes[i] == name) return static_cast<int>(i);
    return -1;
}

namespace {

class SettingsReader {
public:
    SettingsReader(const std::string& file, ProjectSettings& s, std::string& error)
        : file_(file), s_(s), error_(error) {}

    bool Read(const Json& j) {
        if (!j.is_object()) return Fail("", "expected an object of project settings");
        // A key absent from the file leaves its default in place, and the first bad key ends the
        // read.
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& k = it.key();
            const Json& v = *it;
            bool ok;
            if (k == "layers")
                ok = Layers(v);
            else if (k == "tags")
                ok = Names(v, "/tags", s_.tags);
            else if (k == "scenes")
                ok = Names(v, "/scenes", s_.scenes);
            else if (k == "fixedDeltaTime")
                ok = FixedStep(v);
            else if (k == "gravity")
                ok = Gravity(v);
            else if (k == "storeHost")
                ok = Text(v, "/storeHost", s_.storeHost);
            else if (k == "supportEmail")
                ok = Text(v, "/supportEmail", s_.supportEmail);
            else if (k == "applicationIdentifier")
                ok = Text(v, "/applicationIdentifier", s_.applicationIdentifier);
            else if (k == "collisionMatrix")
                continue;  // after the layers, whatever the key order
            else
                ok = Fail("/" + k,
                          "unknown key; expected layers, tags, collisionMatrix, fixedDeltaTime, "
                          "gravity, scenes, storeHost, supportEmail or applicationIdentifier");
            if (!ok) return false;
        }
        // The library keeps object keys sorted, so collisionMatrix comes up before layers in the
        // loop above. Read there, its names would be looked up among the default layers instead of
        // the file's own.
        if (j.contains("collisionMatrix") && !Matrix(j["collisionMatrix"])) return false;
        // Objects without a tag carry "Untagged", so it always exists.
        bool untagged = false;
        for (auto& t : s_.tags) untagged = untagged || t == "Untagged";
        // Going in at the front moves the other tags up by one: ["Player"] becomes ["Untagged",
        // "Player"].
        if (!untagged) s_.tags.insert(s_.tags.begin(), "Untagged");
        return true;
    }

private:
    bool Fail(const std::string& path, const std::string& what) {
        error_ = ContentFile::Error(file_, path, what);
        return false;
    }

    bool Layers(const Json& v) {
        if (!v.is_array() || v.size() > ProjectSettings::kMaxLayers)
            return Fail("/layers", "expected a list of at most 32 layer names (\"\" for unused)");
        // The default names go first. Otherwise a file that puts "UI" in slot 1 would be told it
        // is named twice, because the default "UI" still sits in slot 5.
        s_.layers.fill("");
        for (size_t i = 0; i < v.size(); ++i) {
            std::string p = "/layers/" + std::to_string(i);
            if (!v[i].is_string()) return Fail(p, "expected a layer name or \"\"");
            std::string n = v[i].get<std::string>();
            if (!n.empty() && s_.LayerIndex(n) >= 0)
                return Fail(p, "layer '" + n + "' is named twice");
            s_.layers[i] = n;
        }
        return true;
    }

    bool Names(const Json& v, const std::string& path, std::vector<std::string>& out) {
        if (!v.is_array()) return Fail(path, "expected a list of names");
        // Names are collected aside, so out is replaced as a whole and only after the last entry
        // has passed.
        std::vector<std::string> names;
        for (size_t i = 0; i < v.size(); ++i) {
            std::string p = path + "/" + std::to_string(i);
            if (!v[i].is_string() || v[i].get<std::string>().empty())
                return Fail(p, "expected a non-empty name");
            std::string n = v[i].get<std::string>();
            for (auto& seen : names)
                if (seen == n) return Fail(p, "'" + n + "' is listed twice");
            names.push_back(n);
        }
        out = std::move(names);
        return true;
    }

    bool FixedStep(const Json& v) {
        if (!v.is_number() || v.get<double>() <= 0 || v.get<double>() > 1)
            return Fail("/fixedDeltaTime", "expected a number of seconds above 0 and at most 1");
        s_.fixedDeltaTime = v.get<float>();
        return true;
    }

    bool Gravity(const Json& v) {
        std::string err;
        // This writes straight into the settings, which is acceptable on failure because Parse
        // then discards the whole object.
        if (!detail::ReadFloats(v, &s_.gravity.x, 3, 3, err)) return Fail("/gravity", err);
        return true;
    }

    bool Text(const Json& v, const std::string& path, std::string& out) {
        if (!v.is_string()) return Fail(path, "expected a string");
        out = v.get<std::string>();
        return true;
    }

    // {"LayerA": ["LayerB", ...], ...}: a listed layer meets exactly the layers in its list;
    // a layer without a list meets every layer. Contradicting lists are an error, so the
    // matrix is symmetric by construction.
    bool Matrix(const Json& v) {
        if (!v.is_object())
            return Fail("/collisionMatrix", "expected {\"layer\": [\"layers it meets\", ...]}");
        std::array<uint32_t, ProjectSettings::kMaxLayers> meets;
        std::array<bool, ProjectSettings::kMaxLayers> listed{};
        // Rows start with all bits set, so a layer without a list objects to nobody in the checks
        // below.
        meets.fill(0xffffffffu);
        for (auto it = v.begin(); it != v.end(); ++it) {
            std::string p = "/collisionMatrix/" + it.key();
            int a = s_.LayerIndex(it.key());
            if (a < 0) return Fail(p, "unknown layer '" + it.key() + "'");
            if (!it->is_array()) return Fail(p, "expected a list of layer names");
            // An empty list leaves the row at 0, so that layer meets nothing, not even itself.
            uint32_t row = 0;
            for (size_t i = 0; i < it->size(); ++i) {
                const Json& n = (*it)[i];
                int b = n.is_string() ? s_.LayerIndex(n.get<std::string>()) : -1;
                if (b < 0) return Fail(p + "/" + std::to_string(i), "expected a layer name");
                row |= 1u << b;
            }
            meets[static_cast<size_t>(a)] = row;
            listed[static_cast<size_t>(a)] = true;
        }
        for (int a = 0; a < ProjectSettings::kMaxLayers; ++a) {
            // An unlisted row is all ones by default, not by request; checking it would report a
            // contradiction with any listed layer that leaves it out.
            if (!listed[static_cast<size_t>(a)]) continue;
            for (int b = 0; b < ProjectSettings::kMaxLayers; ++b) {
                bool ab = (meets[static_cast<size_t>(a)] >> b) & 1u;
                bool ba = (meets[static_cast<size_t>(b)] >> a) & 1u;
                // ba can only be false if b has a list too. With {"UI": ["Default"], "Default":
                // ["Default"]}, UI asks for Default, but Default's list lacks UI, so the file is
                // refused.
                if (ab && !ba)
                    return Fail("/collisionMatrix/" + s_.layers[static_cast<size_t>(a)],
                                "not symmetric: '" + s_.layers[static_cast<size_t>(a)] +
                                    "' meets '" + s_.layers[static_cast<size_t>(b)] + "' but '" +
                                    s_.layers[static_cast<size_t>(b)] + "' does not list it");
            }
        }
        // A pair meets only if both rows agree, so a list also overrules an unlisted layer: {"UI":
        // ["UI"]} parts UI from Default although Default's row is all ones. Each pair is visited
        // twice, and the condition is the same both ways, so the second write changes nothing.
        for (int a = 0; a < ProjectSettings::kMaxLayers; ++a)
            for (int b = 0; b < ProjectSettings::kMaxLayers; ++b)
                s_.SetLayersCollide(a, b,
                                    ((meets[static_cast<size_t>(a)] >> b) & 1u) &&
                                        ((meets[static_cast<size_t>(b)] >> a) & 1u));
        return true;
    }

    const std::string& file_;
    ProjectSettings& s_;
    std::string& error_;
};

}  // namespace

bool ProjectSettings::Parse(const std::string& text, const std::string& file, ProjectSettings& out,
                            std::string& error) {
    Json j;
    if (!ContentFile::ParseJson(text, file, j, error)) return false;
    // Starting from defaults means keys missing from the file do not inherit what out held before,
    // and out stays untouched on every failure.
    ProjectSettings s;
    try {
        if (!SettingsReader(file, s, error).Read(j)) return false;
    } catch (const std::exception& e) {
        // Exceptions from the JSON library derive from std::exception, so they end up as an
        // ordinary error message with the file's name.
        error = file + ": " + e.what();
        return false;
    }
    out = std::move(s);
    return true;
}

bool ProjectSettings::LoadFile(const std::filesystem::path& file, ProjectSettings& out,
                               std::string& error) {
    std::string text;
    if (!ContentFile::Read(file, text, error)) return false;
    // Parse gets the display name and not the raw path, so syntax errors name the file in the same
    // form as read errors.
    return Parse(text, ContentFile::DisplayPath(file), out, error);
}

}  // namespace zel
