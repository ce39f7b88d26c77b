// AnimatorController: the shared state machine of animators — parameters, states with clips,
// and transitions on triggers, parameter conditions and exit time, with a crossfade.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/scene/Assets.h"

namespace zel {

class World;

class AnimatorController {
public:
    enum class ParamType : uint8_t { Int, Float, Bool, Trigger };

    struct Parameter {
        std::string name;
        ParamType type = ParamType::Int;
        float defaultFloat = 0;
        int defaultInt = 0;
        bool defaultBool = false;
    };

    struct Condition {
        enum class Op : uint8_t {
            Set,
            Equals,
            NotEqual,
            Greater,
            Less,
            GreaterOrEqual,
            LessOrEqual
        };
        int parameter = -1;
        Op op = Op::Set;  // triggers and bools: Set (value true) or Equals with `value` 0 / 1
        float value = 0;  // ints compare exactly; the value was read as an integer
    };

    struct State {
        std::string name;
        std::shared_ptr<AnimationClip> clip;  // may be empty: the state poses nothing
        float speed = 1;
        bool loop = false;
        // Index into the controller's bone list for each of the clip's bones.
        std::vector<int> boneBinding;
        // Transitions tried while this state plays: any-state ones first, then its own.
        std::vector<int> transitions;
    };

    struct Transition {
        int from = -1;  // -1: from any state
        int to = 0;
        std::vector<Condition> conditions;
        bool hasExitTime = false;
        float exitTime = 1;  // fraction of the source clip's length
        float duration = 0;  // crossfade, seconds
        bool canTransitionToSelf = false;
    };

    // Builds a controller; clip paths load through the world's asset cache. `error` gets
    // "json.path: message" on failure.
    static std::shared_ptr<AnimatorController> FromJson(World& world, const Json& j,
                                                        std::string& error);

    const std::vector<Parameter>& parameters() const { return parameters_; }
    const std::vector<State>& states() const { return states_; }
    const std::vector<Transition>& transitions() const { return transitions_; }
    int defaultState() const { return defaultState_; }
    // Every bone path any clip animates, with which parts of its pose (see kAnimates*).
    const std::vector<std::string>& bonePaths() const { return bonePaths_; }
    const std::vector<uint8_t>& boneChannels() const { return boneChannels_; }

    int FindParameter(std::string_view name) const;
    int FindState(std::string_view name) const;

    static constexpr uint8_t kAnimatesPosition = 1, kAnimatesRotation = 2, kAnimatesScale = 4;

    // Built in code (tests, tools); call Finish() when done.
    int AddParameter(std::string name, ParamType type);
    int AddState(std::string name, std::shared_ptr<AnimationClip> clip, float speed = 1,
                 bool loop = false);
    Transition& AddTransition(int from, int to);
    void Finish();

private:
    std::vector<Parameter> parameters_;
    std::vector<State> states_;
    std::vector<Transition> transitions_;
    int defaultState_ = 0;
    std::vector<std::string> bonePaths_;
    std::vector<uint8_t> boneChannels_;
};

template <>
struct AssetTraits<AnimatorController> {
    static std::shared_ptr<AnimatorController> Load(World& world, const std::string& path,
                                                    std::string& error);
};

}  // namespace zel
