// Clip loading (with automatic key tangents) and bone sampling.
#include "engine/anim/AnimationClip.h"

#include <algorithm>

#include "engine/anim/AnimJson.h"

namespace zel {
namespace {

using namespace animjson;

// How to fill in the tangents of keys that bring none of their own; one mode holds for a whole
// clip.
enum class TangentMode { Smooth, Linear, Flat };

// Matches the exact lower-case names and leaves `m` unchanged when none fits.
bool ParseTangentMode(const std::string& s, TangentMode& m) {
    if (s == "smooth") return m = TangentMode::Smooth, true;
    if (s == "linear") return m = TangentMode::Linear, true;
    if (s == "flat") return m = TangentMode::Flat, true;
    return false;
}

// A list of four numbers carries tangents, a shorter one does not. For an object, one tangent is
// enough: the key then counts as explicit and the other side is not computed either.
bool HasExplicitTangents(const Json& k) {
    if (k.is_array()) return k.size() == 4;
    return k.is_object() && (k.contains("inTangent") || k.contains("outTangent"));
}

// Called only after ReadAnimationCurve has accepted the list, so the key's form is not checked
// again.
float KeyTime(const Json& k) {
    return k.is_array() ? k[0].get<float>() : k["time"].get<float>();
}

// Keys written as [time, value] get tangents from their neighbours; keys with tangents keep them.
bool ReadCurve(const Json& j, std::string_view where, TangentMode mode, AnimationCurve& out,
               std::string& error) {
    std::string err;
    // Does the parsing proper; what follows adds stricter rules and fills in tangents.
    if (!ReadAnimationCurve(j, out, err)) {
        error = std::string(where) + ": " + err;
        return false;
    }
    // A curve may be a bare list of keys or an object holding that list under "keys"; from here on
    // both are handled alike.
    const Json& list = j.is_object() ? j["keys"] : j;
    if (j.is_object() && !OnlyKeys(j, where, {"keys"}, error)) return false;
    if (list.empty()) {
        error = std::string(where) + ": a curve needs at least one key";
        return false;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        if (KeyTime(list[i]) < 0) {
            error = Index(Join(where, "keys"), i) + ": time must not be negative";
            return false;
        }
        // Equal times are refused as well as falling ones, because slope divides by the time
        // between two keys.
        if (i > 0 && KeyTime(list[i]) <= KeyTime(list[i - 1])) {
            error = Index(Join(where, "keys"), i) + ": key times must increase";
            return false;
        }
    }
    std::vector<AnimationCurve::Key> keys = out.keys();
    const size_t n = keys.size();
    // Value change per unit of time between two keys. For keys (0, 0), (1, 2) and (3, 3), the
    // middle key gets 2 in and 0.5 out in linear mode, and (3 - 0) / (3 - 0) = 1 on both sides in
    // smooth mode.
    auto slope = [&](size_t a, size_t b) {
        return (keys[b].value - keys[a].value) / (keys[b].time - keys[a].time);
    };
    for (size_t i = 0; i < n; ++i) {
        // A single key has no neighbour to take a slope from, so it keeps what was read. Matching
        // keys[i] with list[i] relies on the increasing order checked above.
        if (HasExplicitTangents(list[i]) || n == 1) continue;
        float in = 0, outT = 0;
        // An end key has only one segment, so linear mode uses its slope on both sides. Flat mode
        // matches neither branch and keeps the zeros.
        if (mode == TangentMode::Linear) {
            in = i > 0 ? slope(i - 1, i) : slope(i, i + 1);
            outT = i + 1 < n ? slope(i, i + 1) : slope(i - 1, i);
        } else if (mode == TangentMode::Smooth && i > 0 && i + 1 < n) {
            in = outT = slope(i - 1, i + 1);  // flat at the ends, so loops start and stop softly
        }
        keys[i].inTangent = in;
        keys[i].outTangent = outT;
    }
    out = AnimationCurve(std::move(keys));
    return true;
}

// {"x": curve, "y": curve, ...}: any subset of the named axes.
bool ReadAxes(const Json& j, std::string_view where, TangentMode mode,
              std::initializer_list<const char*> axes, AnimationCurve* curves, uint8_t& mask,
              std::string& error) {
    if (!j.is_object()) {
        error = std::string(where) + ": expected an object of curves per axis";
        return false;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        // The position of the name in `axes` is both the slot in `curves` and the bit in `mask`,
        // so `curves` needs as many entries as there are names. Curves for x and z set bits 0 and
        // 2, a mask of 5.
        int index = -1, a = 0;
        for (const char* name : axes) {
            if (it.key() == name) index = a;
            ++a;
        }
        if (index < 0) {
            error = Join(where, it.key()) + ": unknown axis";
            return false;
        }
        if (!ReadCurve(*it, Join(where, it.key()), mode, curves[index], error)) return false;
        mask |= static_cast<uint8_t>(1u << index);
    }
    // Reached with an empty object; the mask must come in as 0 for this test to work.
    if (mask == 0) {
        error = std::string(where) + ": needs at least one axis curve";
        return false;
    }
    return true;
}

bool ReadBone(const Json& j, std::string_view where, TangentMode mode, AnimationClip::BoneCurves& b,
              std::string& error) {
    if (!j.is_object()) {
        error = std::string(where) + ": expected an object {\"path\", \"position\", ...}";
        return false;
    }
    if (!OnlyKeys(j, where, {"path", "position", "rotation", "quaternion", "scale"}, error))
        return false;
    // The path must be written out even when it is empty, so that forgetting it does not quietly
    // animate the animator's own object. This is why OptString, not ReqString, reads it.
    if (!j.contains("path")) {
        error = Join(where, "path") + ": missing (\"\" is the animator's own object)";
        return false;
    }
    if (!OptString(j, "path", where, b.path, error)) return false;
    if (j.contains("position") &&
        !ReadAxes(j["position"], Join(where, "position"), mode, {"x", "y", "z"}, b.position.data(),
                  b.positionAxes, error))
        return false;
    if (j.contains("scale") && !ReadAxes(j["scale"], Join(where, "scale"), mode, {"x", "y", "z"},
                                         b.scale.data(), b.scaleAxes, error))
        return false;
    // Both forms store into the same rotation curves and mask, so reading both would mix angles
    // with quaternion components.
    if (j.contains("rotation") && j.contains("quaternion")) {
        error =
            Join(where, "quaternion") + ": give \"rotation\" (Euler) or \"quaternion\", not both";
        return false;
    }
    if (j.contains("rotation")) {
        b.rotationMode = AnimationClip::RotationMode::Euler;
        if (!ReadAxes(j["rotation"], Join(where, "rotation"), mode, {"x", "y", "z"},
                      b.rotation.data(), b.rotationAxes, error))
            return false;
    }
    if (j.contains("quaternion")) {
        b.rotationMode = AnimationClip::RotationMode::Quaternion;
        if (!ReadAxes(j["quaternion"], Join(where, "quaternion"), mode, {"x", "y", "z", "w"},
                      b.rotation.data(), b.rotationAxes, error))
            return false;
        // 0xf is the four bits of x, y, z and w. SampleBone evaluates all four curves without
        // looking at the mask, so none may be absent.
        if (b.rotationAxes != 0xf) {
            error = Join(where, "quaternion") + ": needs curves for all of x, y, z and w";
            return false;
        }
    }
    if (!b.positionAxes && !b.scaleAxes && !b.rotationAxes) {
        error = std::string(where) + ": animates nothing (give position, rotation or scale)";
        return false;
    }
    return true;
}

bool ReadEvent(const Json& j, std::string_view where, AnimationClip::Event& e, std::string& error) {
    if (!j.is_object()) {
        error = std::string(where) + ": expected an object {\"time\", \"method\"}";
        return false;
    }
    if (!OnlyKeys(j, where, {"time", "method", "int", "float", "string"}, error)) return false;
    if (!j.contains("time")) {
        error = Join(where, "time") + ": missing";
        return false;
    }
    if (!OptNumber(j, "time", where, e.time, error)) return false;
    if (e.time < 0) {
        error = Join(where, "time") + ": must not be negative";
        return false;
    }
    if (!ReqString(j, "method", where, e.method, error)) return false;
    // An event holds one argument. Each kind present overwrites `e.arg` and is counted, and a
    // count above one is refused at the end.
    int args = 0;
    if (j.contains("int")) {
        ++args;
        // Strict about the type: 2 passes, while 2.0 is a floating-point number in the parsed JSON
        // and is refused.
        if (!j["int"].is_number_integer()) {
            error = Join(where, "int") + ": expected an integer";
            return false;
        }
        e.arg = j["int"].get<int>();
    }
    if (j.contains("float")) {
        ++args;
        float f = 0;
        if (!OptNumber(j, "float", where, f, error)) return false;
        e.arg = f;
    }
    if (j.contains("string")) {
        ++args;
        std::string s;
        if (!OptString(j, "string", where, s, error)) return false;
        e.arg = std::move(s);
    }
    if (args > 1) {
        error = std::string(where) + ": give at most one argument (int, float or string)";
        return false;
    }
    return true;
}

}  // namespace

// Reads bones, then events, then settles the length, which depends on both. Any failure returns
// null, so a half-read clip is never handed out. Messages carry only the JSON path; Load puts the
// file name in front.
std::shared_ptr<AnimationClip> AnimationClip::FromJson(const Json& j, std::string& error) {
    if (!j.is_object()) {
        error = "expected a clip object {\"length\", \"bones\", \"events\"}";
        return nullptr;
    }
    if (!OnlyKeys(j, "", {"length", "tangents", "bones", "events"}, error)) return nullptr;
    auto clip = std::make_shared<AnimationClip>();
    TangentMode mode = TangentMode::Smooth;
    std::string modeName;
    if (!OptString(j, "tangents", "", modeName, error)) return nullptr;
    // Settled before the bones, since ReadCurve applies the mode while reading. An absent or empty
    // "tangents" leaves it smooth.
    if (!modeName.empty() && !ParseTangentMode(modeName, mode)) {
        error = "tangents: expected \"smooth\", \"linear\" or \"flat\"";
        return nullptr;
    }
    // Time of the last key or event so far; it becomes the clip's length when the file gives none.
    float latest = 0;
    if (j.contains("bones")) {
        const Json& bones = j["bones"];
        if (!bones.is_array()) {
            error = "bones: expected a list";
            return nullptr;
        }
        clip->bones_.resize(bones.size());
        for (size_t i = 0; i < bones.size(); ++i) {
            std::string where = Index("bones", i);
            BoneCurves& b = clip->bones_[i];
            if (!ReadBone(bones[i], where, mode, b, error)) return nullptr;
            // Compares with every earlier bone: two entries with one path would both set the pose
            // of the same object.
            for (size_t k = 0; k < i; ++k)
                if (clip->bones_[k].path == b.path) {
                    error = Join(where, "path") + ": bone \"" + b.path + "\" is listed twice";
                    return nullptr;
                }
            // The last key is also the latest, because ReadCurve refuses keys out of order. Empty
            // curves belong to axes that are not animated.
            auto last = [&latest](const auto& curves) {
                for (const AnimationCurve& c : curves)
                    if (!c.empty()) latest = std::max(latest, c.keys().back().time);
            };
            last(b.position);
            last(b.rotation);
            last(b.scale);
        }
    }
    if (j.contains("events")) {
        const Json& events = j["events"];
        if (!events.is_array()) {
            error = "events: expected a list";
            return nullptr;
        }
        clip->events_.resize(events.size());
        for (size_t i = 0; i < events.size(); ++i) {
            if (!ReadEvent(events[i], Index("events", i), clip->events_[i], error)) return nullptr;
            latest = std::max(latest, clip->events_[i].time);
        }
    }
    clip->length_ = latest;
    // A given length replaces the computed one and may be longer or shorter than the keys, but it
    // must cover every event. With keys up to 1.2 and a length of 1.0, an event at 0.5 is accepted
    // and one at 1.1 is refused.
    if (j.contains("length")) {
        if (!OptNumber(j, "length", "", clip->length_, error)) return nullptr;
        for (size_t i = 0; i < clip->events_.size(); ++i)
            if (clip->events_[i].time > clip->length_) {
                error = Join(Index("events", i), "time") + ": lies beyond the clip's length";
                return nullptr;
            }
    }
    // Written as a negation so that a NaN length fails too.
    if (!(clip->length_ > 0)) {
        error = clip->length_ == 0 && !j.contains("length")
                    ? "length: the clip has no keys or events after time 0; give its \"length\""
                    : "length: must be above 0";
        return nullptr;
    }
    // Events may stand in any order in the file. The stable sort keeps those with equal times in
    // file order, and AddEvent's binary search needs the list sorted.
    std::stable_sort(clip->events_.begin(), clip->events_.end(),
                     [](const Event& a, const Event& b) { return a.time < b.time; });
    return clip;
}

void AnimationClip::AddEvent(float time, std::string method, MethodArg arg) {
    Event e;
    e.time = time;
    e.method = std::move(method);
    e.arg = std::move(arg);
    // Finds the first event later than `time`, so a new event goes behind those at the same time:
    // adding 0.5 to 0.2, 0.5, 0.5, 0.9 puts it just before 0.9.
    auto it = std::upper_bound(events_.begin(), events_.end(), time,
                               [](float t, const Event& ev) { return t < ev.time; });
    events_.insert(it, std::move(e));
    // An event past the end lengthens the clip, which keeps the loader's rule that no event lies
    // beyond the length.
    length_ = std::max(length_, time);
}

// Starts from the rest pose and overwrites only the animated axes, so a bone with just a y
// position curve keeps its resting x and z. `t` goes to the curves as given, without wrapping, and
// `i` must be a valid bone index.
void AnimationClip::SampleBone(size_t i, float t, const BonePose& rest, const Vec3& restEuler,
                               BonePose& out) const {
    const BoneCurves& b = bones_[i];
    out = rest;
    for (int a = 0; a < 3; ++a) {
        if (b.positionAxes & (1u << a)) out.position[a] = b.position[a].Evaluate(t);
        if (b.scaleAxes & (1u << a)) out.scale[a] = b.scale[a].Evaluate(t);
    }
    if (b.rotationMode == RotationMode::Euler) {
        // The rest angles come in separately because single axes can only be replaced in Euler
        // form. With rest angles (10, 20, 30) and a y curve at 90, the result is (10, 90, 30).
        Vec3 e = restEuler;
        for (int a = 0; a < 3; ++a)
            if (b.rotationAxes & (1u << a)) e[a] = b.rotation[a].Evaluate(t);
        out.rotation = math::Euler(e);
    } else if (b.rotationMode == RotationMode::Quaternion) {
        // The constructor takes w first, while the curves are stored in the order x, y, z, w;
        // hence index 3 leads.
        Quat q(b.rotation[3].Evaluate(t), b.rotation[0].Evaluate(t), b.rotation[1].Evaluate(t),
               b.rotation[2].Evaluate(t));
        // Four curves evaluated separately seldom give unit length, so the result is normalized.
        // One too close to zero has no usable direction, and the rest rotation stays.
        float len = glm::length(q);
        if (len > 1e-6f) out.rotation = q / len;
    }
}

std::shared_ptr<AnimationClip> AssetTraits<AnimationClip>::Load(World& world,
                                                                const std::string& path,
                                                                std::string& error) {
    Json j;
    std::string file, err;
    // This message already names the file, so it is returned as it is; only errors from FromJson
    // get the name added below.
    if (!animjson::ReadFile(world, path, file, j, error)) return nullptr;
    std::shared_ptr<AnimationClip> clip;
    // If FromJson throws, the assignment does not happen and `clip` stays null, so the exception's
    // text takes the same path as an ordinary error.
    try {
        clip = AnimationClip::FromJson(j, err);
    } catch (const std::exception& e) {
        // A JSON access that slipped past the checks: still a load error, never a crash.
        err = e.what();
    }
    if (!clip) error = file + ": " + err;
    return clip;
}

}  // namespace zel
