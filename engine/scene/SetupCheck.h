// A component's set-up references: what its content (or the level that builds it) must give it to
// do its work. A missing one is a fault of the scene's set-up, not a state of play: it is logged
// as an error once per component and reference, naming the object and what it lacks, and the
// caller skips the work. Absences that are states of play (nothing hit yet, no level started)
// are tested plainly and stay silent.
//
//   if (!Require(*this, trampoline, "trampoline")) return;
#pragma once

#include <string_view>

#include "engine/scene/Component.h"

namespace zel {

// Logs `scene set-up: object "<path>" (<type>) has no "<what>"` (with "[index]" when index >= 0)
// the first time this component reports that reference.
void ReportMissing(const Component& owner, std::string_view what, int index = -1);

// Whether `ref` (a Ref, a pointer, a shared_ptr) is set; reports it missing when not.
template <class R>
bool Require(const Component& owner, const R& ref, std::string_view what, int index = -1) {
    if (ref) return true;
    ReportMissing(owner, what, index);
    return false;
}

}  // namespace zel
