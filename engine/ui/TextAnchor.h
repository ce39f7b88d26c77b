// Where text sits in its label's rectangle; read from scene data by name ("MiddleCenter").
#pragma once

#include <string>

#include "engine/scene/FieldCodec.h"

namespace zel {

// Row by row, three to a row: the alignment functions, the name table and integers in scene data
// all depend on this order.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

// 0 left / lower, 0.5 centre, 1 right / upper.
inline float HorizontalAlign(TextAnchor a) {
    // The remainder is the column: LowerRight is 8, 8 % 3 = 2, giving 1.
    return (static_cast<int>(a) % 3) * 0.5f;
}
inline float VerticalAlign(TextAnchor a) {
    // Integer division gives the row from the top: MiddleRight is 5, 5 / 3 = 1, giving 0.5.
    return 1.0f - (static_cast<int>(a) / 3) * 0.5f;
}

bool ParseTextAnchor(const std::string& name, TextAnchor& out);

template <>
struct FieldCodec<TextAnchor> {
    static bool Read(const Json& j, TextAnchor& v, LoadContext&, std::string& err) {
        // Checked before the cast, so only listed anchors get through; other numbers end in the
        // error below.
        if (j.is_number_integer() && j.get<int>() >= 0 && j.get<int>() <= 8) {
            v = static_cast<TextAnchor>(j.get<int>());
            return true;
        }
        if (j.is_string() && ParseTextAnchor(j.get<std::string>(), v)) return true;
        err =
            "expected a text anchor such as \"MiddleCenter\" (Upper/Middle/Lower + "
            "Left/Center/Right)";
        return false;
    }
};

}  // namespace zel
