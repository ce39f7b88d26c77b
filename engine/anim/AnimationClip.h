// AnimationClip: keyframed local position, rotation and scale of bones named by their path below
// the animator's object, plus events that call a method by name at a clip time.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Assets.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/tween/AnimationCurve.h"

namespace zel {

class World;

// The local pose of one bone.
struct BonePose {
    Vec3 position{0.0f};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1.0f};
};

class AnimationClip {
public:
    enum class RotationMode : uint8_t { None, Euler, Quaternion };

    // Curves of one bone. An axis without a curve keeps the bone's rest value, so a clip may
    // animate only the height of a bone.
    struct BoneCurves {
        std::string path;  // "" is the animator's own object
        std::array<AnimationCurve, 3> position;
        std::array<AnimationCurve, 4>
            rotation;  // Euler x, y, z in degrees, or quaternion x, y, z, w
        std::array<AnimationCurve, 3> scale;
        uint8_t positionAxes = 0;  // bit i: axis i has a curve
        uint8_t scaleAxes = 0;
        uint8_t rotationAxes = 0;
        RotationMode rotationMode = RotationMode::None;
    };

    struct Event {
        float time = 0;
        std::string method;
        MethodArg arg;
        mutable bool reportedNoReceiver = false;  // warn once, not every time it fires
    };

    // Builds a clip from its JSON; `error` gets "json.path: message" on failure.
    static std::shared_ptr<AnimationClip> FromJson(const Json& j, std::string& error);

    float length() const { return length_; }
    const std::vector<BoneCurves>& bones() const { return bones_; }
    const std::vector<Event>& events() const { return events_; }  // sorted by time

    // The pose of bone `i` at clip time `t`, starting from `rest` for axes the clip leaves alone.
    // `restEuler` is the rest rotation as Euler angles (for partial Euler curves).
    void SampleBone(size_t i, float t, const BonePose& rest, const Vec3& restEuler,
                    BonePose& out) const;

    // Built in code (tests, tools).
    std::vector<BoneCurves>& mutableBones() { return bones_; }
    void AddEvent(float time, std::string method, MethodArg arg = {});
    void SetLength(float length) { length_ = length; }

private:
    float length_ = 0;
    std::vector<BoneCurves> bones_;
    std::vector<Event> events_;
};

template <>
struct AssetTraits<AnimationClip> {
    static std::shared_ptr<AnimationClip> Load(World& world, const std::string& path,
                                               std::string& error);
};

}  // namespace zel
