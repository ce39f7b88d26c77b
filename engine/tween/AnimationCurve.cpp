// Hermite evaluation and the scene-data reader of AnimationCurve.
#include "engine/tween/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace zel {

// Stores keyframes, samples a cubic through them and reads them from JSON. The constructor and
// AddKey both leave the keys ordered by time, and Evaluate depends on that order for its binary
// search and for treating the first and last keys as the ends. The reader gathers keys in the
// order given and leaves the sorting to the constructor. The sort is stable, so keys sharing a
// time keep their given order.
AnimationCurve::AnimationCurve(std::vector<Key> keys) : keys_(std::move(keys)) {
    std::stable_sort(keys_.begin(), keys_.end(),
                     [](const Key& a, const Key& b) { return a.time < b.time; });
}

// Giving both keys the slope of the line between them reduces the cubic to that line: from (0, 0)
// to (2, 6) the slope is 3, and time 1 gives 3. Equal times would divide by zero, so the slope is
// then 0.
AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
    return AnimationCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

AnimationCurve AnimationCurve::Constant(float value) {
    return AnimationCurve({{0, value, 0, 0}});
}

void AnimationCurve::AddKey(Key k) {
    // Searching for the first later key places the new one after existing keys of the same time.
    auto it = std::upper_bound(keys_.begin(), keys_.end(), k.time,
                               [](float t, const Key& key) { return t < key.time; });
    keys_.insert(it, k);
}

float AnimationCurve::Evaluate(float t) const {
    if (keys_.empty()) return 0.0f;
    // Written so that a time that is not a number takes the first key: past both tests below,
    // the search would find no key after it.
    if (!(t > keys_.front().time)) return keys_.front().value;
    if (t >= keys_.back().time) return keys_.back().value;
    // The end tests above leave t before the last key and after the first, so hi has a key on both
    // sides of the segment. With keys at 0, 1 and 3, t = 1 finds the key at 3 and uses the segment
    // from 1 to 3.
    auto hi = std::upper_bound(keys_.begin(), keys_.end(), t,
                               [](float x, const Key& key) { return x < key.time; });
    const Key& b = *hi;
    const Key& a = *(hi - 1);
    float dt = b.time - a.time;
    if (dt <= 0) return b.value;
    // Infinite tangents mean a step: hold the left value.
    if (std::isinf(a.outTangent) || std::isinf(b.inTangent)) return a.value;
    float s = (t - a.time) / dt;
    float s2 = s * s, s3 = s2 * s;
    float h00 = 2 * s3 - 3 * s2 + 1;
    float h10 = s3 - 2 * s2 + s;
    float h01 = -2 * s3 + 3 * s2;
    float h11 = s3 - s2;
    // Tangents are slopes per unit of time while s runs from 0 to 1, so dt rescales them. With
    // values 0 and 10, flat tangents and s = 0.25, h01 is 0.15625 and the result 1.5625.
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

bool ReadAnimationCurve(const Json& j, AnimationCurve& out, std::string& err) {
    const Json* list = &j;
    if (j.is_object() && j.contains("keys")) list = &j["keys"];
    if (!list->is_array())
        return err = "expected a curve: a list of keys or {\"keys\": [...]}", false;
    std::vector<AnimationCurve::Key> keys;
    for (size_t i = 0; i < list->size(); ++i) {
        const Json& k = (*list)[i];
        AnimationCurve::Key key;
        auto bad = [&] {
            err = "keys[" + std::to_string(i) +
                  "]: expected [time, value(, inTangent, outTangent)] or {\"time\", \"value\"}";
            return false;
        };
        if (k.is_array()) {
            // Two-element keys keep both tangents at 0, so [[0, 0], [1, 1]] is a smooth S shape
            // and not a straight line.
            if (k.size() != 2 && k.size() != 4) return bad();
            for (auto& x : k)
                if (!x.is_number()) return bad();
            key.time = k[0].get<float>();
            key.value = k[1].get<float>();
            if (k.size() == 4) {
                key.inTangent = k[2].get<float>();
                key.outTangent = k[3].get<float>();
            }
        } else if (k.is_object()) {
            if (!k.contains("time") || !k["time"].is_number() || !k.contains("value") ||
                !k["value"].is_number())
                return bad();
            key.time = k["time"].get<float>();
            key.value = k["value"].get<float>();
            if (k.contains("inTangent")) {
                if (!k["inTangent"].is_number()) return bad();
                key.inTangent = k["inTangent"].get<float>();
            }
            if (k.contains("outTangent")) {
                if (!k["outTangent"].is_number()) return bad();
                key.outTangent = k["outTangent"].get<float>();
            }
        } else {
            return bad();
        }
        keys.push_back(key);
    }
    // Assigned only after each key has been accepted, so a failed read leaves the caller's curve
    // as it was. An empty list is accepted and evaluates to 0.
    out = AnimationCurve(std::move(keys));
    return true;
}

}  // namespace zel
