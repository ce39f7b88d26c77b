// A keyframed curve: cubic Hermite between keys, holding the end values outside them.
#pragma once

#include <vector>

#include "engine/scene/FieldCodec.h"

namespace zel {

class AnimationCurve {
public:
    struct Key {
        float time = 0;
        float value = 0;
        float inTangent = 0;   // slope arriving at the key
        float outTangent = 0;  // slope leaving the key
    };

    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Key> keys);
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    static AnimationCurve Constant(float value);

    float Evaluate(float time) const;
    const std::vector<Key>& keys() const { return keys_; }
    void AddKey(Key k);
    bool empty() const { return keys_.empty(); }
    float length() const { return keys_.empty() ? 0.0f : keys_.back().time - keys_.front().time; }

private:
    std::vector<Key> keys_;  // sorted by time
};

// Scene data: a list of keys, each [time, value] or [time, value, inTangent, outTangent] or an
// object {"time", "value", "inTangent", "outTangent"}; or {"keys": [...]}.
bool ReadAnimationCurve(const Json& j, AnimationCurve& out, std::string& error);

template <>
struct FieldCodec<AnimationCurve> {
    static bool Read(const Json& j, AnimationCurve& v, LoadContext&, std::string& err) {
        return ReadAnimationCurve(j, v, err);
    }
};

}  // namespace zel
