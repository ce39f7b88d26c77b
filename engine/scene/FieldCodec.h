// Type-aware readers of scene-data field values. Each reader gets the JSON value and writes the
// member, or returns false with what it expected. Modules add readers for their own types by
// specialising FieldCodec.
#pragma once

#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/EnumRange.h"
#include "engine/core/Math.h"
#include "engine/run/World.h"
#include "engine/scene/Assets.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/LoadContext.h"

namespace zel {

// Converts one JSON value into one C++ member, with the reader picked at compile time from the
// member's type; the primary template has no body, so a type without a specialisation does not
// compile. A reader returns false with its reason in err, and the list reader puts the index in
// front. Plain values and assets are written during the call. Object references instead leave a
// callback with LoadContext that writes the member later, so that member must stay at its address
// until then.
template <class V, class = void>
struct FieldCodec;

template <>
struct FieldCodec<bool> {
    static bool Read(const Json& j, bool& v, LoadContext&, std::string& err) {
        // The comma expression sets err and then returns false. The type test comes first because
        // the library's get throws on a mismatch.
        if (!j.is_boolean()) return err = "expected true or false", false;
        v = j.get<bool>();
        return true;
    }
};

namespace detail {
// An integer within [lo, hi]; a value out of range is refused rather than wrapped.
bool ReadInteger(const Json& j, long long lo, unsigned long long hi, long long& out,
                 std::string& err);
}  // namespace detail

template <class V>
struct FieldCodec<V, std::enable_if_t<std::is_integral_v<V> && !std::is_same_v<V, bool>>> {
    static bool Read(const Json& j, V& v, LoadContext&, std::string& err) {
        long long n = 0;
        // The upper bound is unsigned because the maximum of a 64-bit unsigned type does not fit a
        // long long. For uint8_t the bounds are 0 and 255, so 256 is an error and does not become
        // 0.
        if (!detail::ReadInteger(j, static_cast<long long>(std::numeric_limits<V>::min()),
                                 static_cast<unsigned long long>(std::numeric_limits<V>::max()), n,
                                 err))
            return false;
        v = static_cast<V>(n);
        return true;
    }
};

template <class V>
struct FieldCodec<V, std::enable_if_t<std::is_enum_v<V>>> {
    static_assert(HasEnumRange<V>,
                  "an enumeration read from scene data declares its values with ZEL_ENUM_RANGE");
    static bool Read(const Json& j, V& v, LoadContext&, std::string& err) {
        constexpr EnumBounds b = ZelEnumRange(V{});
        long long n = 0;
        // Only the two ends are checked: with first 0 and last 3, 4 is refused, but a gap between
        // enumerators passes. The cast relies on last not being negative, since -1 would turn into
        // the largest unsigned value.
        if (!detail::ReadInteger(j, b.first, static_cast<unsigned long long>(b.last), n, err))
            return false;
        v = static_cast<V>(n);
        return true;
    }
};

namespace detail {
// A number that is finite as a 32-bit float.
bool ReadFloat(const Json& j, float& out, std::string& err);
}  // namespace detail

template <class V>
struct FieldCodec<V, std::enable_if_t<std::is_floating_point_v<V>>> {
    static bool Read(const Json& j, V& v, LoadContext&, std::string& err) {
        if (!j.is_number()) return err = "expected a number", false;
        // This has to be if constexpr: ReadFloat takes a float&, which a double member cannot bind
        // to, so the branch must not be compiled for double.
        if constexpr (std::is_same_v<V, float>) {
            return detail::ReadFloat(j, v, err);
        } else {
            v = j.get<V>();  // the reader has refused what is not finite as a double
        }
        return true;
    }
};

template <>
struct FieldCodec<std::string> {
    static bool Read(const Json& j, std::string& v, LoadContext&, std::string& err) {
        if (!j.is_string()) return err = "expected a string", false;
        v = j.get<std::string>();
        return true;
    }
};

namespace detail {
// out needs room for maxCount floats. The vector readers pass the same minimum and maximum, which
// fixes the length of the list.
bool ReadFloats(const Json& j, float* out, int minCount, int maxCount, std::string& err);
bool ReadColor(const Json& j, Color& c, std::string& err);
bool ReadRotation(const Json& j, Quat& q, std::string& err);
}  // namespace detail

template <>
struct FieldCodec<Vec2> {
    static bool Read(const Json& j, Vec2& v, LoadContext&, std::string& err) {
        // The address of x serves as the start of a float array, so x and y must stay adjacent and
        // in this order; Vec3 and Vec4 rely on the same layout.
        return detail::ReadFloats(j, &v.x, 2, 2, err);
    }
};
template <>
struct FieldCodec<Vec3> {
    static bool Read(const Json& j, Vec3& v, LoadContext&, std::string& err) {
        return detail::ReadFloats(j, &v.x, 3, 3, err);
    }
};
template <>
struct FieldCodec<Vec4> {
    static bool Read(const Json& j, Vec4& v, LoadContext&, std::string& err) {
        return detail::ReadFloats(j, &v.x, 4, 4, err);
    }
};
template <>
struct FieldCodec<Color> {
    static bool Read(const Json& j, Color& v, LoadContext&, std::string& err) {
        return detail::ReadColor(j, v, err);
    }
};
// Rotations are written as Euler angles [x, y, z] or as a quaternion {"x","y","z","w"}.
template <>
struct FieldCodec<Quat> {
    static bool Read(const Json& j, Quat& v, LoadContext&, std::string& err) {
        return detail::ReadRotation(j, v, err);
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static bool Read(const Json& j, std::vector<T>& v, LoadContext& ctx, std::string& err) {
        if (!j.is_array()) return err = "expected a list", false;
        // A reference element resolves later and writes into its slot; size the list first so
        // slots never move.
        v.clear();
        v.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            if (!FieldCodec<T>::Read(j[i], v[i], ctx, err)) {
                // Nested lists put the outer index in front, as in "[1]: [0]: expected a number",
                // which ContentFile::ValueError turns into the path /1/0.
                err = "[" + std::to_string(i) + "]: " + err;
                return false;
            }
        }
        return true;
    }
};

// Object references within the same file: {"ref": "id-or-path"}, or null for none.
template <>
struct FieldCodec<Ref<GameObject>> {
    static bool Read(const Json& j, Ref<GameObject>& v, LoadContext& ctx, std::string& err) {
        if (j.is_null()) return v = nullptr, true;
        if (!j.is_object() || !j.contains("ref"))
            return err = "expected an object reference {\"ref\": \"id\"} or null", false;
        // The target may stand later in the file, so true here only means the JSON has the right
        // shape; a failed lookup shows up after this call. The lambda holds the address of v,
        // which keeps its old value until the callback runs.
        ctx.ResolveLater(j, [&v](GameObject& go, std::string&) {
            v = Ref<GameObject>(&go);
            return true;
        });
        return true;
    }
};

template <>
struct FieldCodec<Ref<Transform>> {
    static bool Read(const Json& j, Ref<Transform>& v, LoadContext& ctx, std::string& err) {
        if (j.is_null()) return v = nullptr, true;
        if (!j.is_object() || !j.contains("ref"))
            return err = "expected an object reference {\"ref\": \"id\"} or null", false;
        ctx.ResolveLater(j, [&v](GameObject& go, std::string&) {
            // The transform is a member of GameObject and not an entry in its component list,
            // which is all that GetComponent searches, so it is taken from the object directly.
            v = Ref<Transform>(&go.transform());
            return true;
        });
        return true;
    }
};

template <class T>
struct FieldCodec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static bool Read(const Json& j, Ref<T>& v, LoadContext& ctx, std::string& err) {
        if (j.is_null()) return v = nullptr, true;
        if (!j.is_object() || !j.contains("ref"))
            return err = "expected an object reference {\"ref\": \"id\"} or null", false;
        ctx.ResolveLater(j, [&v](GameObject& go, std::string& e) {
            // The match is by dynamic_cast in order of attachment: a derived type also fits, and
            // of two matching components the first is taken.
            T* c = go.GetComponent<T>();
            if (!c) {
                e = "object '" + go.name + "' has no component of the field's type";
                return false;
            }
            v = Ref<T>(c);
            return true;
        });
        return true;
    }
};

// Assets by content path: "templates/player.json", "builtin:cube", ...
template <class A>
struct FieldCodec<std::shared_ptr<A>> {
    static bool Read(const Json& j, std::shared_ptr<A>& v, LoadContext& ctx, std::string& err) {
        if (j.is_null()) return v = nullptr, true;
        if (!j.is_string()) return err = "expected an asset path", false;
        // v is overwritten even when loading fails, so the previous asset is released. A null
        // result is an error here, whereas a JSON null above is a valid "no asset".
        v = ctx.world().assets().template Load<A>(j.get<std::string>(), err);
        return v != nullptr;
    }
};

}  // namespace zel
