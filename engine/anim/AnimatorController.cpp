// Controller loading and validation; all names are resolved to indices here so that animators
// never look anything up by name while they play.
#include "engine/anim/AnimatorController.h"

#include "engine/anim/AnimJson.h"
#include "engine/run/World.h"

namespace zel {
namespace {

using namespace animjson;
using ParamType = AnimatorController::ParamType;
using Op = AnimatorController::Condition::Op;

// Matches are exact and case-sensitive. The comma expression sets t and then yields true, so an
// unknown name returns false with t left as it was.
bool ParseParamType(const std::string& s, ParamType& t) {
    if (s == "int") return t = ParamType::Int, true;
    if (s == "float") return t = ParamType::Float, true;
    if (s == "bool") return t = ParamType::Bool, true;
    if (s == "trigger") return t = ParamType::Trigger, true;
    return false;
}

// Op::Set has no spelling here: ReadCondition gives it to triggers itself, so a file cannot ask
// for it.
bool ParseOp(const std::string& s, Op& op) {
    static const std::pair<const char*, Op> ops[] = {
        {"==", Op::Equals}, {"!=", Op::NotEqual},       {">", Op::Greater},
        {"<", Op::Less},    {">=", Op::GreaterOrEqual}, {"<=", Op::LessOrEqual}};
    // op is written on a match alone, so a failed parse leaves the caller's value in place.
    for (auto& [name, o] : ops)
        if (s == name) return op = o, true;
    return false;
}

// Fills one parameter from its JSON object. The type is parsed before the default because it
// decides which JSON type is accepted and which of the three default fields receives it; the other
// two keep their initial zero or false. Duplicate names are caught by FromJson, which can see the
// whole list.
bool ReadParameter(const Json& j, std::string_view where, AnimatorController::Parameter& p,
                   std::string& error) {
    if (!j.is_object()) {
        error = std::string(where) + ": expected an object {\"name\", \"type\"}";
        return false;
    }
    if (!OnlyKeys(j, where, {"name", "type", "default"}, error)) return false;
    if (!ReqString(j, "name", where, p.name, error)) return false;
    std::string type;
    if (!ReqString(j, "type", where, type, error)) return false;
    if (!ParseParamType(type, p.type)) {
        error = Join(where, "type") + ": expected \"int\", \"float\", \"bool\" or \"trigger\"";
        return false;
    }
    // Leaving out the default is fine: Parameter's own initial values (0, 0 and false) then stand.
    if (!j.contains("default")) return true;
    const Json& d = j["default"];
    std::string at = Join(where, "default");
    switch (p.type) {
        case ParamType::Int:
            // The test looks at the JSON number's kind, not its value, so 2 passes while 2.0 is
            // refused.
            if (!d.is_number_integer()) return error = at + ": expected an integer", false;
            p.defaultInt = d.get<int>();
            break;
        case ParamType::Float:
            if (!d.is_number()) return error = at + ": expected a number", false;
            p.defaultFloat = d.get<float>();
            break;
        case ParamType::Bool:
            if (!d.is_boolean()) return error = at + ": expected true or false", false;
            p.defaultBool = d.get<bool>();
            break;
        case ParamType::Trigger:
            return error = at + ": a trigger has no default (it starts unset)", false;
    }
    return true;
}

// Turns a parameter name into an index and checks op and value against that parameter's type. The
// controller's parameters must already be complete, since FindParameter searches them. Whatever
// the type, the result is an op plus a float.
bool ReadCondition(const AnimatorController& c, const Json& j, std::string_view where,
                   AnimatorController::Condition& cond, std::string& error) {
    if (!j.is_object()) {
        error = std::string(where) + ": expected an object {\"parameter\", \"op\", \"value\"}";
        return false;
    }
    if (!OnlyKeys(j, where, {"parameter", "op", "value"}, error)) return false;
    std::string name;
    if (!ReqString(j, "parameter", where, name, error)) return false;
    cond.parameter = c.FindParameter(name);
    if (cond.parameter < 0) {
        error = Join(where, "parameter") + ": no parameter named \"" + name + "\"";
        return false;
    }
    ParamType type = c.parameters()[static_cast<size_t>(cond.parameter)].type;
    std::string opName;
    if (!OptString(j, "op", where, opName, error)) return false;
    std::string at = Join(where, "value");
    switch (type) {
        case ParamType::Trigger:
            // A trigger is either set or not, so an op or value is refused instead of being
            // silently ignored.
            if (j.contains("op") || j.contains("value"))
                return error = std::string(where) + ": a trigger condition takes no op or value",
                       false;
            cond.op = Op::Set;
            return true;
        case ParamType::Bool: {
            if (!opName.empty() && opName != "==")
                return error = Join(where, "op") + ": a bool compares with \"==\" only", false;
            // Starting from true lets a condition that names just a bool parameter mean "is true".
            // With "value": false the condition becomes Equals 0, otherwise Equals 1.
            bool v = true;
            if (!OptBool(j, "value", where, v, error)) return false;
            cond.op = Op::Equals;
            cond.value = v ? 1.0f : 0.0f;
            return true;
        }
        case ParamType::Int:
        case ParamType::Float:
            // Numbers have no default comparison, unlike bools, so both op and value must be
            // written out.
            if (opName.empty()) return error = Join(where, "op") + ": missing", false;
            if (!ParseOp(opName, cond.op))
                return error = Join(where, "op") +
                               ": expected one of \"==\", \"!=\", \">\", \"<\", \">=\", \"<=\"",
                       false;
            if (!j.contains("value")) return error = at + ": missing", false;
            // An int parameter must be compared with a JSON integer: 3 is accepted, 2.5 is not.
            // Float parameters skip this test and take either kind through the next one.
            if (type == ParamType::Int && !j["value"].is_number_integer())
                return error = at + ": expected an integer", false;
            if (!j["value"].is_number()) return error = at + ": expected a number", false;
            cond.value = j["value"].get<float>();
            return true;
    }
    return true;
}

// Accepts three forms: null leaves the clip pointer untouched, a string loads a clip file through
// the world's assets, and an object is parsed as a clip written in place.
bool ReadClip(World& world, const Json& j, std::string_view where,
              std::shared_ptr<AnimationClip>& clip, std::string& error) {
    if (j.is_null()) return true;
    std::string err;
    if (j.is_string()) {
        clip = world.assets().Load<AnimationClip>(j.get<std::string>(), err);
    } else if (j.is_object()) {
        clip = AnimationClip::FromJson(j, err);
        if (!clip) err = Join(where, err);  // inline: the clip's own path continues this one
    } else {
        error = std::string(where) + ": expected a clip path, an inline clip object or null";
        return false;
    }
    if (!clip) {
        // An inline clip's error already had this place joined to its path above, so it is passed
        // on as is. A loaded clip's error gets the place put in front here, to show which state
        // asked for it.
        error = j.is_object() ? err : std::string(where) + ": " + err;
        return false;
    }
    return true;
}

// Reads one state. A missing or null clip is allowed and leaves the state without one, which later
// makes ReadTransition refuse an exit time on transitions leaving it.
bool ReadState(World& world, const Json& j, std::string_view where, AnimatorController::State& s,
               std::string& error) {
    if (!j.is_object()) {
        error = std::string(where) + ": expected an object {\"name\", \"clip\", ...}";
        return false;
    }
    if (!OnlyKeys(j, where, {"name", "clip", "speed", "loop"}, error)) return false;
    if (!ReqString(j, "name", where, s.name, error)) return false;
    if (j.contains("clip") && !ReadClip(world, j["clip"], Join(where, "clip"), s.clip, error))
        return false;
    if (!OptNumber(j, "speed", where, s.speed, error)) return false;
    // Written as a negated >= so that NaN would fail too. A speed of zero passes.
    if (!(s.speed >= 0)) {
        error = Join(where, "speed") + ": must not be negative";
        return false;
    }
    return OptBool(j, "loop", where, s.loop, error);
}

// Reads one transition into t, resolving state and parameter names to indices. Both lists must be
// complete before the call, because a name that cannot be found is an error. t is expected to hold
// its default values, as optional keys that are absent leave them standing.
bool ReadTransition(const AnimatorController& c, const Json& j, std::string_view where,
                    AnimatorController::Transition& t, std::string& error) {
    if (!j.is_object()) {
        error = std::string(where) + ": expected an object {\"from\", \"to\", ...}";
        return false;
    }
    if (!OnlyKeys(
            j, where,
            {"from", "anyState", "to", "conditions", "exitTime", "duration", "canTransitionToSelf"},
            error))
        return false;
    bool any = false;
    if (!OptBool(j, "anyState", where, any, error)) return false;
    // Equal means both were given or neither was, and both cases are errors. "anyState": true with
    // a "from" compares true with true and fails; so does false with false when both are left out.
    // "anyState": false beside a "from" is accepted.
    if (any == j.contains("from")) {
        error = std::string(where) + ": give either \"from\" (a state) or \"anyState\": true";
        return false;
    }
    // Reads a required state name and stores its index; the error names the key, so "from" and
    // "to" can share it.
    auto state = [&](const char* key, int& index) {
        std::string name;
        if (!ReqString(j, key, where, name, error)) return false;
        index = c.FindState(name);
        if (index < 0) {
            error = Join(where, key) + ": no state named \"" + name + "\"";
            return false;
        }
        return true;
    };
    if (!any && !state("from", t.from)) return false;
    if (!state("to", t.to)) return false;
    if (j.contains("conditions")) {
        const Json& list = j["conditions"];
        std::string at = Join(where, "conditions");
        if (!list.is_array()) return error = at + ": expected a list", false;
        t.conditions.resize(list.size());
        for (size_t i = 0; i < list.size(); ++i)
            if (!ReadCondition(c, list[i], Index(at, i), t.conditions[i], error)) return false;
    }
    if (j.contains("exitTime")) {
        // The presence of the key switches exit time on, so even "exitTime": 0 counts as having
        // one.
        t.hasExitTime = true;
        if (!OptNumber(j, "exitTime", where, t.exitTime, error)) return false;
        if (!(t.exitTime >= 0))
            return error = Join(where, "exitTime") + ": must not be negative", false;
        // Exit time is a fraction of the source clip's length, and an any-state transition has no
        // single source. This check must come before the next one, which indexes states() with
        // t.from: for any-state that is still -1.
        if (any)
            return error = Join(where, "exitTime") +
                           ": a transition from any state cannot wait for an exit time",
                   false;
        if (!c.states()[static_cast<size_t>(t.from)].clip)
            return error = Join(where, "exitTime") +
                           ": the state it leaves has no clip, so it has no length",
                   false;
    }
    // An empty "conditions" list counts the same as a missing one here. Either way an exit time
    // must then be present.
    if (!t.hasExitTime && t.conditions.empty()) {
        error =
            std::string(where) + ": needs conditions or an exit time, or it fires at once forever";
        return false;
    }
    if (!OptNumber(j, "duration", where, t.duration, error)) return false;
    if (!(t.duration >= 0))
        return error = Join(where, "duration") + ": must not be negative", false;
    if (!OptBool(j, "canTransitionToSelf", where, t.canTransitionToSelf, error)) return false;
    // -1 is the mark that Finish looks for when it hands any-state transitions to all states.
    t.from = any ? -1 : t.from;
    return true;
}

}  // namespace

// Reads parameters, then states, then transitions, whatever order the file lists them in, because
// transitions refer to the other two by name. The first error returns null and drops the
// half-built controller.
std::shared_ptr<AnimatorController> AnimatorController::FromJson(World& world, const Json& j,
                                                                 std::string& error) {
    if (!j.is_object()) {
        error = "expected a controller object {\"parameters\", \"states\", \"transitions\"}";
        return nullptr;
    }
    if (!OnlyKeys(j, "", {"parameters", "defaultState", "states", "transitions"}, error))
        return nullptr;
    auto c = std::make_shared<AnimatorController>();
    if (j.contains("parameters")) {
        const Json& list = j["parameters"];
        if (!list.is_array()) return error = "parameters: expected a list", nullptr;
        for (size_t i = 0; i < list.size(); ++i) {
            Parameter p;
            std::string where = Index("parameters", i);
            if (!ReadParameter(list[i], where, p, error)) return nullptr;
            // Looked up before the push, so a parameter cannot match itself. Names must be unique
            // because FindParameter returns the first match, and a second one could not be reached
            // by name.
            if (c->FindParameter(p.name) >= 0)
                return error = Join(where, "name") + ": \"" + p.name + "\" is defined twice",
                       nullptr;
            c->parameters_.push_back(std::move(p));
        }
    }
    if (!j.contains("states")) return error = "states: missing", nullptr;
    const Json& states = j["states"];
    // At least one state is required, which also keeps the initial defaultState_ of 0 a valid
    // index.
    if (!states.is_array() || states.empty())
        return error = "states: expected a list of at least one state", nullptr;
    for (size_t i = 0; i < states.size(); ++i) {
        State s;
        std::string where = Index("states", i);
        if (!ReadState(world, states[i], where, s, error)) return nullptr;
        if (c->FindState(s.name) >= 0)
            return error = Join(where, "name") + ": \"" + s.name + "\" is defined twice", nullptr;
        c->states_.push_back(std::move(s));
    }
    std::string def;
    if (!OptString(j, "defaultState", "", def, error)) return nullptr;
    // Without this key defaultState_ stays 0, the first state listed. The key is tested rather
    // than the string, so a name given but unknown is an error instead of falling back to the
    // first state.
    if (j.contains("defaultState")) {
        c->defaultState_ = c->FindState(def);
        if (c->defaultState_ < 0)
            return error = "defaultState: no state named \"" + def + "\"", nullptr;
    }
    if (j.contains("transitions")) {
        const Json& list = j["transitions"];
        if (!list.is_array()) return error = "transitions: expected a list", nullptr;
        // Sized up front so that entries are filled in place; ReadTransition looks at the
        // parameters and states, not at this list.
        c->transitions_.resize(list.size());
        for (size_t i = 0; i < list.size(); ++i)
            if (!ReadTransition(*c, list[i], Index("transitions", i), c->transitions_[i], error))
                return nullptr;
    }
    // Must come last: the bone bindings and transition lists are derived from the finished states
    // and transitions.
    c->Finish();
    return c;
}

// Linear search by exact name; -1 when there is none. The index stays good as long as the list is
// just appended to.
int AnimatorController::FindParameter(std::string_view name) const {
    for (size_t i = 0; i < parameters_.size(); ++i)
        if (parameters_[i].name == name) return static_cast<int>(i);
    return -1;
}

// Works like FindParameter, over the states. The loaders test for a negative result before they
// use it as an index.
int AnimatorController::FindState(std::string_view name) const {
    for (size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == name) return static_cast<int>(i);
    return -1;
}

// Returns the new parameter's index. Names are not compared with existing ones, and the defaults
// stay at zero or false.
int AnimatorController::AddParameter(std::string name, ParamType type) {
    Parameter p;
    p.name = std::move(name);
    p.type = type;
    parameters_.push_back(std::move(p));
    return static_cast<int>(parameters_.size()) - 1;
}

// Returns the new state's index, for use in AddTransition. The state's boneBinding and transitions
// stay empty until Finish fills them.
int AnimatorController::AddState(std::string name, std::shared_ptr<AnimationClip> clip, float speed,
                                 bool loop) {
    State s;
    s.name = std::move(name);
    s.clip = std::move(clip);
    s.speed = speed;
    s.loop = loop;
    states_.push_back(std::move(s));
    return static_cast<int>(states_.size()) - 1;
}

// Pass -1 as from for any state; the indices are stored unchecked. The reference points into a
// vector, so finish setting up the transition before adding another, which may move the storage.
AnimatorController::Transition& AnimatorController::AddTransition(int from, int to) {
    Transition t;
    t.from = from;
    t.to = to;
    transitions_.push_back(std::move(t));
    return transitions_.back();
}

// Rebuilds the data derived from states and transitions: the merged bone list, each state's
// binding into it and each state's transition order. It clears the old results first, so it can be
// run again after more has been added.
void AnimatorController::Finish() {
    bonePaths_.clear();
    boneChannels_.clear();
    for (State& s : states_) {
        s.boneBinding.clear();
        s.transitions.clear();
        if (s.clip) {
            for (const AnimationClip::BoneCurves& b : s.clip->bones()) {
                int index = -1;
                // Paths in the list are unique, because a path is added just when this search
                // fails, so at most one entry matches.
                for (size_t k = 0; k < bonePaths_.size(); ++k)
                    if (bonePaths_[k] == b.path) index = static_cast<int>(k);
                if (index < 0) {
                    bonePaths_.push_back(b.path);
                    // Grows in step with bonePaths_: the same index addresses a bone's path and
                    // its channel bits.
                    boneChannels_.push_back(0);
                    index = static_cast<int>(bonePaths_.size()) - 1;
                }
                // Taken after the push_back above, which could have moved the storage. Bits gather
                // over all clips: if one clip moves a bone (1) and another rotates it (2), the
                // entry ends as 3.
                uint8_t& ch = boneChannels_[static_cast<size_t>(index)];
                if (b.positionAxes) ch |= kAnimatesPosition;
                if (b.rotationMode != AnimationClip::RotationMode::None) ch |= kAnimatesRotation;
                if (b.scaleAxes) ch |= kAnimatesScale;
                // One entry per clip bone, in the clip's order, so boneBinding[i] belongs to
                // bones()[i].
                s.boneBinding.push_back(index);
            }
        }
    }
    // Two passes put any-state transitions ahead of a state's own, with file order kept inside
    // each group. If transitions 0 and 2 leave state 1 and transition 1 is any-state, state 1 gets
    // 1, 0, 2 and the other states get 1.
    for (size_t t = 0; t < transitions_.size(); ++t)
        if (transitions_[t].from < 0)
            for (State& s : states_) s.transitions.push_back(static_cast<int>(t));
    for (size_t t = 0; t < transitions_.size(); ++t)
        if (transitions_[t].from >= 0)
            states_[static_cast<size_t>(transitions_[t].from)].transitions.push_back(
                static_cast<int>(t));
}

// Reads the file and builds the controller from it. Failures in building are collected in err, so
// that the file name can be put in front once, below.
std::shared_ptr<AnimatorController> AssetTraits<AnimatorController>::Load(World& world,
                                                                          const std::string& path,
                                                                          std::string& error) {
    Json j;
    std::string file, err;
    if (!animjson::ReadFile(world, path, file, j, error)) return nullptr;
    std::shared_ptr<AnimatorController> c;
    try {
        c = AnimatorController::FromJson(world, j, err);
    } catch (const std::exception& e) {
        // A JSON access that slipped past the checks: still a load error, never a crash.
        err = e.what();
    }
    // Covers both a null result and a caught exception, since c is still null after a throw.
    if (!c) error = file + ": " + err;
    return c;
}

}  // namespace zel
