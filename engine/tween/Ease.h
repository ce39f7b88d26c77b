// Named easing functions for tweens: progress over the elapsed fraction of a tween, and their
// names for scene data.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/scene/FieldCodec.h"

namespace zel {

enum class Ease {
    Linear,
    InQuad,
    OutQuad,  // 1 - (1 - t)^2
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
};

// Progress at elapsed fraction t; t is clamped to [0, 1], so every ease starts at 0 and ends at 1.
float EaseValue(Ease e, float t);

// "Linear", "InQuad", "OutQuad", ... as in the enumeration; nullopt for an unknown name.
std::optional<Ease> EaseByName(std::string_view name);
const char* EaseName(Ease e);

// Scene data: an ease by its name.
template <>
struct FieldCodec<Ease> {
    static bool Read(const Json& j, Ease& v, LoadContext&, std::string& err);
};

}  // namespace zel
