// The values an enumeration may take when it is read from data, declared next to the type (in
// its namespace, so readers find it through the type):
//     enum class FollowType { TIME = 0, DISTANCE = 1 };
//     ZEL_ENUM_RANGE(FollowType, TIME, DISTANCE)
// Readers refuse anything outside [first, last] instead of casting any integer into the type.
#pragma once

#include <concepts>

namespace zel {

struct EnumBounds {
    long long first;
    long long last;
};

template <class E>
concept HasEnumRange = requires(E e) {
    { ZelEnumRange(e) } -> std::same_as<EnumBounds>;
};

}  // namespace zel

#define ZEL_ENUM_RANGE(E, FIRST, LAST)                                              \
    [[maybe_unused]] constexpr ::zel::EnumBounds ZelEnumRange(E) {                  \
        return {static_cast<long long>(E::FIRST), static_cast<long long>(E::LAST)}; \
    }
