// The managers' shared singleton: a cached instance `II` that outlives a scene reload, and the
// accessor `I()` that looks the manager up by its object's name when the cache is empty or its
// component has been destroyed. Both are the current world's: every world caches its own.
#pragma once

#include <string>

#include "engine/core/Log.h"
#include "engine/run/World.h"
#include "engine/run/WorldLocal.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeRegistry.h"

namespace zel {

// Whether a manager stores itself in `II` when its component is created, and whether a scene
// without its object is an expected case (no error logged) rather than a set-up fault.
enum class ManagerStore { OnCreate, LookupOnly };
enum class ManagerMissing { IsSetupError, Tolerated };

template <class T, ManagerStore kStore, ManagerMissing kMissing = ManagerMissing::IsSetupError>
class Manager : public Component {
public:
    // Reads and writes the current world's cached Ref. A Ref reads as null once its component is
    // destroyed (a reload), so the next read of I() finds the new scene's manager.
    class Instance {
    public:
        T* get() const { return ref_->get(); }
        T* operator->() const { return get(); }
        explicit operator bool() const { return get() != nullptr; }
        friend bool operator==(const Instance& i, std::nullptr_t) { return i.get() == nullptr; }
        Instance& operator=(T* p) {
            *ref_ = p;
            return *this;
        }

    private:
        WorldLocal<Ref<T>> ref_;
    };
    static inline Instance II;

    // The scene object is named like the registered class ("M_Game" for M_Game).
    static const std::string& ObjectName() { return TypeRegistry::Get().Of<T>()->name; }

    static T* I() {
        if (II == nullptr) II = Lookup();
        return II.get();
    }

    void OnCreate() final {
        if constexpr (kStore == ManagerStore::OnCreate) II = static_cast<T*>(this);
        Created();
    }

protected:
    // The manager's own work when its component is created, after the convention's step.
    virtual void Created() {}

private:
    static T* Lookup() {
        World* w = World::CurrentOrNull();
        GameObject* go = w ? w->scene().Find(ObjectName()) : nullptr;
        T* found = go ? go->GetComponent<T>() : nullptr;
        if (!found && kMissing == ManagerMissing::IsSetupError)
            Log::Error("scene set-up: no active object \"" + ObjectName() + "\" with a " +
                       ObjectName() + " component");
        return found;
    }
};

}  // namespace zel
