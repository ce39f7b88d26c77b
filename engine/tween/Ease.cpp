// The easing functions and their names.
#include "engine/tween/Ease.h"

#include <cmath>
#include <iterator>

namespace zel {
namespace {

// Turns an elapsed fraction into eased progress and converts eases to and from their names. Both
// name lookups and the reader's error text walk one table, so a new ease needs an entry there as
// well as a case in EaseValue.
struct EaseEntry {
    Ease ease;
    const char* name;
};
constexpr EaseEntry kEases[] = {
    {Ease::Linear, "Linear"},         {Ease::InQuad, "InQuad"},   {Ease::OutQuad, "OutQuad"},
    {Ease::InOutQuad, "InOutQuad"},   {Ease::InCubic, "InCubic"}, {Ease::OutCubic, "OutCubic"},
    {Ease::InOutCubic, "InOutCubic"}, {Ease::InSine, "InSine"},   {Ease::OutSine, "OutSine"},
    {Ease::InOutSine, "InOutSine"},
};

}  // namespace

float EaseValue(Ease e, float t) {
    t = math::Clamp01(t);
    const float half = math::kPi * 0.5f;
    switch (e) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1.0f - (1.0f - t) * (1.0f - t);
        case Ease::InOutQuad: {
            if (t < 0.5f) return 2.0f * t * t;
            // The second half mirrors the first: u falls from 1 at the midpoint to 0 at the end,
            // so the halves meet at 0.5. For t = 0.75, u is 0.5 and the result 0.875.
            float u = -2.0f * t + 2.0f;
            return 1.0f - u * u * 0.5f;
        }
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic: {
            float u = 1.0f - t;
            return 1.0f - u * u * u;
        }
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4.0f * t * t * t;
            // Same mirroring as the quadratic, with a cube: t = 0.75 gives 1 - 0.125 * 0.5 =
            // 0.9375.
            float u = -2.0f * t + 2.0f;
            return 1.0f - u * u * u * 0.5f;
        }
        // The sine eases are pinned at both ends: cos(pi/2) is not exactly 0 in floats.
        case Ease::InSine:
            return t >= 1.0f ? 1.0f : 1.0f - std::cos(t * half);
        case Ease::OutSine:
            return t >= 1.0f ? 1.0f : std::sin(t * half);
        case Ease::InOutSine:
            return t >= 1.0f ? 1.0f : -(std::cos(math::kPi * t) - 1.0f) * 0.5f;
    }
    // Reached only by a value outside the enumeration, which then behaves as linear.
    return t;
}

std::optional<Ease> EaseByName(std::string_view name) {
    for (const auto& e : kEases)
        if (name == e.name) return e.ease;
    return std::nullopt;
}

const char* EaseName(Ease e) {
    for (const auto& x : kEases)
        if (x.ease == e) return x.name;
    // The fallback keeps the result from being null for a value without a table entry.
    return "Linear";
}

bool FieldCodec<Ease>::Read(const Json& j, Ease& v, LoadContext&, std::string& err) {
    auto expected = [&] {
        err = "expected an ease name, one of";
        for (size_t i = 0; i < std::size(kEases); ++i)
            err += std::string(i ? ", " : " ") + "\"" + kEases[i].name + "\"";
        return false;
    };
    // Names must match exactly, including case. On failure v keeps its old value, and the error
    // lists the accepted names.
    if (!j.is_string()) return expected();
    auto e = EaseByName(j.get<std::string>());
    if (!e) return expected();
    v = *e;
    return true;
}

}  // namespace zel
