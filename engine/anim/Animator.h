// Animator: plays a controller on the bones below its object — parameters, the current state,
// crossfades — and sends the clips' events to the components of its object. Only the state being
// entered fires events: a clip that a transition leaves fires none after the transition starts.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/scene/Component.h"

namespace zel {

class AnimationSystem;

class Animator : public Behaviour {
public:
    static void Describe(TypeBuilder<Animator>& r);
    ~Animator() override;
    const std::shared_ptr<AnimatorController>& controller() const { return controller_; }
    // Starts the controller from its default state with its parameters' defaults.
    void SetController(std::shared_ptr<AnimatorController> controller);

    float speed = 1;  // playback speed of the whole animator; below 0 counts as 0

    // Parameters. An unknown name, or one of another type, is logged and ignored. Triggers set
    // while the animator is switched off are dropped; other values are kept.
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    bool GetTrigger(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;

    // The state playing now (the destination while a crossfade runs); -1 without a controller.
    int currentState() const { return state_; }
    const std::string& currentStateName() const;
    bool IsInState(std::string_view name) const;
    bool IsInTransition() const { return fade_ != Fade::None; }
    float stateTime() const { return static_cast<float>(stateTime_); }  // clip seconds in the state
    // Clip time over clip length; keeps counting past 1 (and through loops).
    float normalizedTime() const;

    // Jumps to a state at the next animation step, without a crossfade and without firing the
    // events before `normalizedTime`.
    void Play(std::string_view state, float normalizedTime = 0);

    // One animation step of `dt` seconds of game time; run by AnimationSystem.
    void Advance(float dt);

    void OnEnable() override;
    void OnDisable() override;

private:
    struct ParamValue {
        float f = 0;
        int i = 0;  // ints, and bools and triggers as 0 / 1
    };
    struct Binding {
        Ref<Transform> bone;
        uint8_t channels = 0;  // AnimatorController::kAnimates*
        BonePose rest;         // the pose found when the animator first played
        Vec3 restEuler{0.0f};
    };
    enum class Fade { None, FromState, FromSnapshot };

    int Param(std::string_view name, AnimatorController::ParamType type, const char* op) const;
    void ResetParameters();
    void Bind();
    bool ConditionsHold(const AnimatorController::Transition& t) const;
    int FindReadyTransition() const;
    double TimeToExit(const AnimatorController::Transition& t, double& landAt) const;
    void StartTransition(int index);
    void EnterState(int state, double time);
    void AdvanceState(double seconds, const double* landAt);
    void FireEvents(const AnimationClip& clip, bool loop, double from, double to, bool inclusive);
    void SendEvent(const AnimationClip::Event& e);
    void SampleState(int state, double time, std::vector<BonePose>& out) const;
    const std::vector<BonePose>& ComputePose();
    void WritePose(const std::vector<BonePose>& pose);
    static float ClipTime(const AnimatorController::State& s, double time);

    AnimationSystem* system_ = nullptr;  // the module that advances us while we are enabled
    std::shared_ptr<AnimatorController> controller_;
    std::vector<ParamValue> params_;
    std::vector<Binding> bindings_;
    bool bound_ = false;

    int state_ = -1;
    double stateTime_ = 0;    // double: looping states count up for a long time
    bool freshState_ = true;  // events at the entry time fire too

    Fade fade_ = Fade::None;
    int fadeState_ = -1;
    double fadeStateTime_ = 0;
    float fadeElapsed_ = 0, fadeDuration_ = 0;

    int playRequest_ = -1;
    float playRequestTime_ = 0;
    bool stopAdvance_ = false;  // an event switched us off or asked for another state

    // Scratch poses, sized once when bound: no allocation while playing.
    std::vector<BonePose> poseA_, poseB_, snapshot_;
};

}  // namespace zel
