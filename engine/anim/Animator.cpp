// The animator's playback: transitions, exit times landed on exactly, events fired once per
// crossing, crossfades, and the pose written to the bones.
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/anim/AnimationSystem.h"
#include "engine/core/Log.h"
#include "engine/run/World.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeRegistry.h"

namespace zel {
namespace {

using ParamType = AnimatorController::ParamType;
using Op = AnimatorController::Condition::Op;

// Enough for any sane chain of instant transitions; a cycle of them cannot hang a frame.
constexpr int kMaxTransitionsPerStep = 16;
// A very short looping clip in a long frame fires its events for at most this many loops.
constexpr long kMaxLoopsPerStep = 64;

const char* TypeName(ParamType t) {
    switch (t) {
        case ParamType::Int:
            return "int";
        case ParamType::Float:
            return "float";
        case ParamType::Bool:
            return "bool";
        case ParamType::Trigger:
            return "trigger";
    }
    return "?";
}

bool Compare(Op op, float v, float ref) {
    switch (op) {
        case Op::Set:
            return v != 0;
        case Op::Equals:
            return v == ref;
        case Op::NotEqual:
            return v != ref;
        case Op::Greater:
            return v > ref;
        case Op::Less:
            return v < ref;
        case Op::GreaterOrEqual:
            return v >= ref;
        case Op::LessOrEqual:
            return v <= ref;
    }
    return false;
}

}  // namespace

ZEL_COMPONENT(Animator) {
    r.Property("controller", &Animator::SetController);
    r.Field("speed", &Animator::speed);
    r.Method("SetTrigger", &Animator::SetTrigger);
    r.Method("ResetTrigger", &Animator::ResetTrigger);
}

void Animator::SetController(std::shared_ptr<AnimatorController> controller) {
    controller_ = std::move(controller);
    ResetParameters();
    bindings_.clear();
    bound_ = false;
    fade_ = Fade::None;
    playRequest_ = -1;
    stopAdvance_ = true;
    if (controller_ && !controller_->states().empty())
        EnterState(controller_->defaultState(), 0);
    else
        state_ = -1;
}

void Animator::ResetParameters() {
    params_.clear();
    if (!controller_) return;
    params_.resize(controller_->parameters().size());
    for (size_t i = 0; i < params_.size(); ++i) {
        const auto& p = controller_->parameters()[i];
        params_[i].f = p.defaultFloat;
        params_[i].i = p.type == ParamType::Bool ? (p.defaultBool ? 1 : 0) : p.defaultInt;
    }
}

int Animator::Param(std::string_view name, ParamType type, const char* op) const {
    int i = controller_ ? controller_->FindParameter(name) : -1;
    if (i >= 0 && controller_->parameters()[static_cast<size_t>(i)].type == type) return i;
    std::string msg =
        "Animator on '" + gameObject().name + "': " + op + "(\"" + std::string(name) + "\"): ";
    if (!controller_)
        msg += "it has no controller";
    else if (i < 0)
        msg += "the controller has no parameter of that name";
    else
        msg += std::string("the parameter is a ") +
               TypeName(controller_->parameters()[static_cast<size_t>(i)].type) + ", not a " +
               TypeName(type);
    Log::Warning(msg);
    return -1;
}

void Animator::SetTrigger(const std::string& name) {
    int i = Param(name, ParamType::Trigger, "SetTrigger");
    // A switched-off animator is not playing: a trigger kept for later would fire a stale
    // transition (and its events) the moment the object comes back.
    if (i >= 0 && isActiveAndEnabled()) params_[static_cast<size_t>(i)].i = 1;
}
void Animator::ResetTrigger(const std::string& name) {
    int i = Param(name, ParamType::Trigger, "ResetTrigger");
    if (i >= 0) params_[static_cast<size_t>(i)].i = 0;
}
bool Animator::GetTrigger(std::string_view name) const {
    int i = Param(name, ParamType::Trigger, "GetTrigger");
    return i >= 0 && params_[static_cast<size_t>(i)].i != 0;
}
void Animator::SetInteger(std::string_view name, int value) {
    int i = Param(name, ParamType::Int, "SetInteger");
    if (i >= 0) params_[static_cast<size_t>(i)].i = value;
}
int Animator::GetInteger(std::string_view name) const {
    int i = Param(name, ParamType::Int, "GetInteger");
    return i >= 0 ? params_[static_cast<size_t>(i)].i : 0;
}
void Animator::SetFloat(std::string_view name, float value) {
    int i = Param(name, ParamType::Float, "SetFloat");
    if (i >= 0) params_[static_cast<size_t>(i)].f = value;
}
float Animator::GetFloat(std::string_view name) const {
    int i = Param(name, ParamType::Float, "GetFloat");
    return i >= 0 ? params_[static_cast<size_t>(i)].f : 0.0f;
}
void Animator::SetBool(std::string_view name, bool value) {
    int i = Param(name, ParamType::Bool, "SetBool");
    if (i >= 0) params_[static_cast<size_t>(i)].i = value ? 1 : 0;
}
bool Animator::GetBool(std::string_view name) const {
    int i = Param(name, ParamType::Bool, "GetBool");
    return i >= 0 && params_[static_cast<size_t>(i)].i != 0;
}

const std::string& Animator::currentStateName() const {
    static const std::string none;
    return state_ >= 0 ? controller_->states()[static_cast<size_t>(state_)].name : none;
}

bool Animator::IsInState(std::string_view name) const {
    return state_ >= 0 && currentStateName() == name;
}

float Animator::normalizedTime() const {
    if (state_ < 0) return 0;
    const auto& clip = controller_->states()[static_cast<size_t>(state_)].clip;
    return clip && clip->length() > 0 ? static_cast<float>(stateTime_ / clip->length()) : 0.0f;
}

void Animator::Play(std::string_view state, float normalized) {
    int s = controller_ ? controller_->FindState(state) : -1;
    if (s < 0) {
        Log::Warning("Animator on '" + gameObject().name + "': Play(\"" + std::string(state) +
                     "\"): no such state");
        return;
    }
    playRequest_ = s;
    playRequestTime_ = std::max(0.0f, normalized);
    stopAdvance_ = true;
}

Animator::~Animator() {
    // Normally OnDisable has already taken it off the list; this covers a bare delete.
    if (system_) system_->Remove(*this);
}

void Animator::OnEnable() {
    system_ = &world().Module<AnimationSystem>();
    system_->Add(*this);
}

void Animator::OnDisable() {
    // State and times are kept: switched on again, the animator resumes where it stood.
    stopAdvance_ = true;
    if (system_) system_->Remove(*this);
    system_ = nullptr;
}

void Animator::Bind() {
    bound_ = true;
    const auto& paths = controller_->bonePaths();
    bindings_.assign(paths.size(), Binding{});
    for (size_t i = 0; i < paths.size(); ++i) {
        Binding& b = bindings_[i];
        b.channels = controller_->boneChannels()[i];
        Transform* t = paths[i].empty() ? &transform() : transform().Find(paths[i]);
        if (!t) {
            Log::Warning("Animator on '" + gameObject().name + "': no bone \"" + paths[i] +
                         "\" below it; its curves are ignored");
            continue;
        }
        b.bone = t;
        b.rest.position = t->localPosition();
        b.rest.rotation = t->localRotation();
        b.rest.scale = t->localScale();
        b.restEuler = t->localEulerAngles();
    }
    poseA_.assign(paths.size(), BonePose{});
    poseB_.assign(paths.size(), BonePose{});
    snapshot_.assign(paths.size(), BonePose{});
}

bool Animator::ConditionsHold(const AnimatorController::Transition& t) const {
    for (const auto& c : t.conditions) {
        const ParamValue& v = params_[static_cast<size_t>(c.parameter)];
        ParamType type = controller_->parameters()[static_cast<size_t>(c.parameter)].type;
        float value = type == ParamType::Float ? v.f : static_cast<float>(v.i);
        if (!Compare(c.op, value, c.value)) return false;
    }
    return true;
}

// A transition that may fire now: conditions hold and, for an exit time on a clip that does not
// loop, the clip has reached it. Exit times of looping clips are crossed in Advance instead.
int Animator::FindReadyTransition() const {
    const auto& s = controller_->states()[static_cast<size_t>(state_)];
    for (int index : s.transitions) {
        const auto& t = controller_->transitions()[static_cast<size_t>(index)];
        if (t.from < 0 && t.to == state_ && !t.canTransitionToSelf) continue;
        if (t.hasExitTime && (s.loop || normalizedTime() < t.exitTime)) continue;
        if (ConditionsHold(t)) return index;
    }
    return -1;
}

// Animator seconds until the state's clip reaches the transition's next exit point;
// `landAt` gets that point in clip seconds.
double Animator::TimeToExit(const AnimatorController::Transition& t, double& landAt) const {
    const auto& s = controller_->states()[static_cast<size_t>(state_)];
    double len = s.clip->length();
    if (s.speed <= 0 || len <= 0) return std::numeric_limits<double>::infinity();
    double exit = static_cast<double>(t.exitTime) * len;
    if (stateTime_ >= exit) {
        if (!s.loop) return landAt = stateTime_, 0.0;
        exit += (std::floor((stateTime_ - exit) / len) + 1.0) * len;
    }
    landAt = exit;
    return (exit - stateTime_) / s.speed;
}

void Animator::EnterState(int state, double time) {
    state_ = state;
    stateTime_ = time;
    freshState_ = true;
}

void Animator::StartTransition(int index) {
    const auto& t = controller_->transitions()[static_cast<size_t>(index)];
    // The transition consumes the triggers it waited for; others stay set.
    for (const auto& c : t.conditions)
        if (controller_->parameters()[static_cast<size_t>(c.parameter)].type == ParamType::Trigger)
            params_[static_cast<size_t>(c.parameter)].i = 0;
    if (t.duration > 0) {
        if (fade_ != Fade::None) {
            // Interrupting a crossfade: fade on from the pose as it stands now.
            snapshot_ = ComputePose();
            fade_ = Fade::FromSnapshot;
        } else {
            fade_ = Fade::FromState;
            fadeState_ = state_;
            fadeStateTime_ = stateTime_;
        }
        fadeElapsed_ = 0;
        fadeDuration_ = t.duration;
    } else {
        fade_ = Fade::None;
    }
    EnterState(t.to, 0);
}

void Animator::Advance(float dt) {
    if (!controller_ || state_ < 0) return;
    // An event may give us another controller: the one whose clip is firing lives to the end.
    std::shared_ptr<AnimatorController> playing = controller_;
    if (!bound_) Bind();
    stopAdvance_ = false;
    if (playRequest_ >= 0) {
        const auto& clip = controller_->states()[static_cast<size_t>(playRequest_)].clip;
        EnterState(playRequest_, clip ? playRequestTime_ * clip->length() : 0.0);
        playRequest_ = -1;
        fade_ = Fade::None;
    }
    double remaining = static_cast<double>(std::max(0.0f, dt) * std::max(0.0f, speed));
    for (int guard = 0; guard < kMaxTransitionsPerStep && !stopAdvance_; ++guard) {
        int ready = FindReadyTransition();
        if (ready >= 0) {
            StartTransition(ready);
            continue;
        }
        // Stop exactly on the earliest exit point inside this step, so the next state gets the
        // rest of the step and no event past the exit point fires.
        double step = remaining, landAt = 0;
        int exitBy = -1;
        const auto& s = controller_->states()[static_cast<size_t>(state_)];
        for (int index : s.transitions) {
            const auto& t = controller_->transitions()[static_cast<size_t>(index)];
            if (!t.hasExitTime || !ConditionsHold(t)) continue;
            double at = 0;
            double until = TimeToExit(t, at);
            if (until <= step) {
                step = until;
                landAt = at;
                exitBy = index;
            }
        }
        AdvanceState(step, exitBy >= 0 ? &landAt : nullptr);
        remaining -= step;
        if (stopAdvance_) break;
        if (exitBy < 0) break;
        StartTransition(exitBy);
    }
    // An event may have given us another controller (not bound yet) or switched us off.
    if (bound_ && isActiveAndEnabled() && !IsDestroyPending()) WritePose(ComputePose());
}

void Animator::AdvanceState(double seconds, const double* landAt) {
    const auto& s = controller_->states()[static_cast<size_t>(state_)];
    double from = stateTime_;
    double to = landAt ? *landAt : from + seconds * static_cast<double>(s.speed);
    bool inclusive = freshState_;
    freshState_ = false;
    stateTime_ = to;
    if (fade_ == Fade::FromState)
        fadeStateTime_ +=
            seconds *
            static_cast<double>(controller_->states()[static_cast<size_t>(fadeState_)].speed);
    if (fade_ != Fade::None) {
        fadeElapsed_ += static_cast<float>(seconds);
        if (fadeElapsed_ >= fadeDuration_) fade_ = Fade::None;
    }
    if (s.clip && !s.clip->events().empty()) FireEvents(*s.clip, s.loop, from, to, inclusive);
}

void Animator::FireEvents(const AnimationClip& clip, bool loop, double from, double to,
                          bool inclusive) {
    const double len = clip.length();
    // Cycle numbers stay in double: a clip of a few nanoseconds puts them far beyond any integer.
    double first = 0, last = 0;
    if (loop && len > 0) {
        last = std::floor(to / len);
        first = std::max(std::floor(from / len), last - kMaxLoopsPerStep);
    }
    const long cycles = static_cast<long>(std::min(last - first, double(kMaxLoopsPerStep)));
    for (long k = 0; k <= cycles; ++k) {
        const double base = (first + static_cast<double>(k)) * len;
        for (const AnimationClip::Event& e : clip.events()) {
            double at = base + static_cast<double>(e.time);
            if (at < from || (at == from && !inclusive) || at > to) continue;
            SendEvent(e);
            if (stopAdvance_) {
                // Switched off (or sent elsewhere) by this event: resume right after it, so
                // the events still ahead fire then and this one never again. A new controller
                // starts from its own beginning.
                if (bound_) stateTime_ = at;
                return;
            }
        }
    }
}

void Animator::SendEvent(const AnimationClip::Event& e) {
    GameObject& go = gameObject();
    bool received = false;
    // Index loop: a receiver may add components.
    for (size_t i = 0; i < go.components().size(); ++i) {
        Component& c = *go.components()[i];
        if (c.IsDestroyPending()) continue;
        received = TypeRegistry::Call(c, e.method, e.arg) || received;
        if (!isActiveAndEnabled()) {
            stopAdvance_ = true;
            return;
        }
    }
    if (!received && !e.reportedNoReceiver) {
        e.reportedNoReceiver = true;
        Log::Warning("Animator on '" + go.name + "': animation event \"" + e.method +
                     "\" has no receiver on the object");
    }
}

float Animator::ClipTime(const AnimatorController::State& s, double time) {
    double len = s.clip->length();
    if (len <= 0) return 0;
    double t = s.loop ? std::fmod(time, len) : std::min(time, len);
    return static_cast<float>(t);
}

void Animator::SampleState(int state, double time, std::vector<BonePose>& out) const {
    for (size_t i = 0; i < bindings_.size(); ++i) out[i] = bindings_[i].rest;
    const auto& s = controller_->states()[static_cast<size_t>(state)];
    if (!s.clip) return;
    float t = ClipTime(s, time);
    for (size_t b = 0; b < s.boneBinding.size(); ++b) {
        const Binding& binding = bindings_[static_cast<size_t>(s.boneBinding[b])];
        s.clip->SampleBone(b, t, binding.rest, binding.restEuler,
                           out[static_cast<size_t>(s.boneBinding[b])]);
    }
}

const std::vector<BonePose>& Animator::ComputePose() {
    SampleState(state_, stateTime_, poseB_);
    if (fade_ == Fade::None) return poseB_;
    const std::vector<BonePose>* from = &snapshot_;
    if (fade_ == Fade::FromState) {
        SampleState(fadeState_, fadeStateTime_, poseA_);
        from = &poseA_;
    }
    float w = math::Clamp01(fadeElapsed_ / fadeDuration_);
    for (size_t i = 0; i < poseA_.size(); ++i) {
        const BonePose& a = (*from)[i];
        const BonePose& b = poseB_[i];
        BonePose& o = poseA_[i];
        o.position = a.position + (b.position - a.position) * w;
        o.rotation = math::Nlerp(a.rotation, b.rotation, w);
        o.scale = a.scale + (b.scale - a.scale) * w;
    }
    return poseA_;
}

void Animator::WritePose(const std::vector<BonePose>& pose) {
    for (size_t i = 0; i < bindings_.size(); ++i) {
        const Binding& b = bindings_[i];
        Transform* t = b.bone.get();
        if (!t) continue;
        const BonePose& p = pose[i];
        // Writing only changes keeps still bones from looking moved to renderers and colliders.
        if ((b.channels & AnimatorController::kAnimatesPosition) &&
            t->localPosition() != p.position)
            t->SetLocalPosition(p.position);
        if ((b.channels & AnimatorController::kAnimatesRotation) &&
            t->localRotation() != p.rotation)
            t->SetLocalRotation(p.rotation);
        if ((b.channels & AnimatorController::kAnimatesScale) && t->localScale() != p.scale)
            t->SetLocalScale(p.scale);
    }
}

}  // namespace zel
