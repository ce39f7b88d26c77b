// Base of everything a Ref can point at, and Ref<T>: a weak reference that reads as null once
// its target has been destroyed.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

#include "engine/core/Assert.h"

namespace zel {

class Object {
public:
    Object() : token_(std::make_shared<Object*>(this)), instanceId_(++lastInstanceId_) {}
    virtual ~Object() { *token_ = nullptr; }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::shared_ptr<Object*>& LifeToken() const { return token_; }
    // A number no other object of this run has (names of per-instance resources).
    int instanceId() const { return instanceId_; }
    // Destroy() was called; the object goes away at the end of the frame.
    bool IsDestroyPending() const { return destroyPending_; }

protected:
    friend class Scene;
    bool destroyPending_ = false;

private:
    std::shared_ptr<Object*> token_;
    int instanceId_;
    static inline int lastInstanceId_ = 0;
};

// Keeps another object or component across frames. Copying shares the target's token and never
// allocates; after the target is deleted every Ref to it compares equal to nullptr.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : token_(p ? p->LifeToken() : nullptr) {}
    Ref(T& p) : token_(p.LifeToken()) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : token_(o.token_) {}

    T* get() const { return token_ && *token_ ? static_cast<T*>(*token_) : nullptr; }
    // Reaching through a Ref whose target is gone (or never was) is a fault of the caller, who
    // tests the Ref first where its target may be absent.
    T* operator->() const { return Target(); }
    T& operator*() const { return *Target(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() { token_.reset(); }

    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

private:
    template <class U>
    friend class Ref;
    T* Target() const {
        T* p = get();
        ZEL_ASSERT(p != nullptr, "a Ref reached through with no target");
        return p;
    }
    std::shared_ptr<Object*> token_;
};

}  // namespace zel
