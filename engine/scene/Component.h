// Component: a piece of behaviour owned by a GameObject, with the callbacks the frame loop runs.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "engine/core/Assert.h"
#include "engine/scene/Object.h"

namespace zel {

class GameObject;
class Transform;
class World;
class Collider;
struct Collision;
class Camera;
class RenderTexture;
class Routine;
struct TypeInfo;
template <class T>
class TypeBuilder;

// Which callbacks a component class overrides; only those components are put on each list.
enum CallbackBits : uint32_t {
    kCbStart = 1u << 0,
    kCbFixedUpdate = 1u << 1,
    kCbUpdate = 1u << 2,
    kCbLateUpdate = 1u << 3,
    kCbTriggerEnter = 1u << 4,
    kCbCollisionEnter = 1u << 5,
    kCbWillBeDrawn = 1u << 6,
    kCbBeforeCameraRender = 1u << 7,
    kCbAfterCameraRender = 1u << 8,
    kCbPostProcess = 1u << 9,
};

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    // Every entry point that reaches the object asserts it: a component made outside an object
    // (or used after its object let it go) has none.
    GameObject& gameObject() const { return Owner(); }
    Transform& transform() const;
    World& world() const;

    // Disabled components get no per-frame callbacks; switching runs OnEnable / OnDisable.
    bool enabled() const { return enabled_; }
    void SetEnabled(bool e);
    // Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;

    const TypeInfo* type() const { return type_; }
    uint32_t callbackMask() const { return callbacks_; }
    bool created() const { return created_; }
    bool started() const { return started_; }

    template <class T>
    T* GetComponent() const;

    // Routines and delayed calls belong to this component: they end when it is destroyed or its
    // object is switched off.
    void StartRoutine(Routine routine);
    void StopAllRoutines();
    // Calls a registered method of this component by name after `delay` seconds of game time.
    void Invoke(const std::string& method, float delay);
    void CancelInvoke();
    bool IsInvoking(const std::string& method) const;

    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnCollisionEnter(Collision& /*collision*/) {}
    virtual void OnWillBeDrawn(Camera& /*camera*/) {}
    virtual void OnBeforeCameraRender() {}
    virtual void OnAfterCameraRender() {}
    virtual void OnPostProcess(RenderTexture& /*src*/, RenderTexture& /*dst*/) {}

private:
    friend class GameObject;
    friend class Scene;
    GameObject& Owner() const {
        ZEL_ASSERT(go_ != nullptr, "a component used without its object");
        return *go_;
    }
    GameObject* go_ = nullptr;
    const TypeInfo* type_ = nullptr;
    uint32_t callbacks_ = 0;
    bool enabled_ = true;
    bool created_ = false;    // OnCreate ran
    bool started_ = false;    // Start ran (or will never be needed)
    bool onEnabled_ = false;  // OnEnable ran without a matching OnDisable
    bool listed_ = false;     // is on the scene's callback lists
};

// Engine components that draw, collide or react are plain Components; the name exists so
// gameplay classes can say what they are.
using Behaviour = Component;

template <class T>
constexpr uint32_t CallbackMaskOf() {
    static_assert(std::is_base_of_v<Component, T>);
    uint32_t m = 0;
    using C = Component;
    if (!std::is_same_v<decltype(&T::Start), void (C::*)()>) m |= kCbStart;
    if (!std::is_same_v<decltype(&T::FixedUpdate), void (C::*)()>) m |= kCbFixedUpdate;
    if (!std::is_same_v<decltype(&T::Update), void (C::*)()>) m |= kCbUpdate;
    if (!std::is_same_v<decltype(&T::LateUpdate), void (C::*)()>) m |= kCbLateUpdate;
    if (!std::is_same_v<decltype(&T::OnTriggerEnter), void (C::*)(Collider&)>) m |= kCbTriggerEnter;
    if (!std::is_same_v<decltype(&T::OnCollisionEnter), void (C::*)(Collision&)>)
        m |= kCbCollisionEnter;
    if (!std::is_same_v<decltype(&T::OnWillBeDrawn), void (C::*)(Camera&)>) m |= kCbWillBeDrawn;
    if (!std::is_same_v<decltype(&T::OnBeforeCameraRender), void (C::*)()>)
        m |= kCbBeforeCameraRender;
    if (!std::is_same_v<decltype(&T::OnAfterCameraRender), void (C::*)()>)
        m |= kCbAfterCameraRender;
    if (!std::is_same_v<decltype(&T::OnPostProcess), void (C::*)(RenderTexture&, RenderTexture&)>)
        m |= kCbPostProcess;
    return m;
}

}  // namespace zel
