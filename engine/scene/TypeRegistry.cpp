// Registry lookups and the shared readers for vectors, colours and rotations.
#include "engine/scene/TypeRegistry.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

namespace zel {

// Looks up component types, their fields and their methods by exact name, and reads JSON values
// into numbers, colours and rotations. Types enter through the header's Add, which hands each
// finished TypeInfo to Insert; Find, FindByCpp, Names and Call then work from what was registered.
// The readers return false with a message in err on bad input. ReadColor and ReadRotation take
// their list and object numbers through ReadFloats and ReadFloat, so one range check serves them
// both.
const FieldInfo* TypeInfo::FindField(const std::string& n) const {
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

bool TypeInfo::Ignores(const std::string& key) const {
    for (const auto& k : ignoredKeys)
        if (k == key) return true;
    return false;
}

const MethodInfo* TypeInfo::FindMethod(const std::string& n) const {
    for (const auto& m : methods)
        if (m.name == n) return &m;
    return nullptr;
}

TypeRegistry& TypeRegistry::Get() {
    static TypeRegistry r;
    return r;
}

// Takes ownership and returns a reference that stays valid as the list grows, because the vector
// holds pointers and not the TypeInfo objects themselves. Add has already returned for the same
// class under the same name, so a match here means another class holds the name.
const TypeInfo& TypeRegistry::Insert(std::unique_ptr<TypeInfo> t) {
    for (auto& e : types_)
        if (e->name == t->name) {
            std::fprintf(stderr, "zelvora: component type '%s' registered twice\n",
                         t->name.c_str());
            std::abort();
        }
    types_.push_back(std::move(t));
    return *types_.back();
}

const TypeInfo* TypeRegistry::Find(const std::string& name) const {
    for (auto& t : types_)
        if (t->name == name) return t.get();
    return nullptr;
}

// A class registered under two names has two entries; the one added first is returned.
const TypeInfo* TypeRegistry::FindByCpp(std::type_index ti) const {
    for (auto& t : types_)
        if (t->cpp == ti) return t.get();
    return nullptr;
}

std::vector<std::string> TypeRegistry::Names() const {
    std::vector<std::string> n;
    for (auto& t : types_) n.push_back(t->name);
    return n;
}

// True means the method ran, not that the argument fitted: the wrapper made by TypeBuilder::Method
// passes a default value when arg holds another type, except that an int is converted for a float
// parameter.
bool TypeRegistry::Call(Component& c, const std::string& method, const MethodArg& arg) {
    const TypeInfo* t = c.type();
    if (!t) return false;
    const MethodInfo* m = t->FindMethod(method);
    if (!m) return false;
    m->call(c, arg);
    return true;
}

namespace detail {

// The caller's out must have room for maxCount floats. Entries beyond the list's length keep their
// old values, and a failure part way leaves the earlier ones written.
bool ReadFloats(const Json& j, float* out, int minCount, int maxCount, std::string& err) {
    auto expected = [&] {
        err = minCount == maxCount ? "expected a list of " + std::to_string(minCount) + " numbers"
                                   : "expected a list of " + std::to_string(minCount) + " to " +
                                         std::to_string(maxCount) + " numbers";
        return false;
    };
    if (!j.is_array() || static_cast<int>(j.size()) < minCount ||
        static_cast<int>(j.size()) > maxCount)
        return expected();
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) return expected();
        if (!ReadFloat(j[i], out[i], err)) {
            err = "[" + std::to_string(i) + "]: " + err;
            return false;
        }
    }
    return true;
}

bool ReadFloat(const Json& j, float& out, std::string& err) {
    if (!j.is_number()) return err = "expected a number", false;
    // Checked as a double, before narrowing. The test is a negated <= so that NaN, for which every
    // comparison is false, is refused too.
    const double d = j.get<double>();
    // Beyond this a float is infinite, which physics and rendering must never see.
    if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max()))) {
        err = "number " + j.dump() + " is out of range (a 32-bit float holds up to 3.4e38)";
        return false;
    }
    out = static_cast<float>(d);
    return true;
}

// The bounds differ in signedness so that one function covers both the lowest signed and the
// highest unsigned 64-bit value.
bool ReadInteger(const Json& j, long long lo, unsigned long long hi, long long& out,
                 std::string& err) {
    auto expected = [&] {
        err = "expected an integer from " + std::to_string(lo) + " to " + std::to_string(hi);
        if (j.is_number()) err += ", found " + j.dump();
        return false;
    };
    // A number stored as floating point, such as 3.0, is refused even though its value is whole.
    if (!j.is_number_integer()) return expected();
    if (j.is_number_unsigned()) {
        unsigned long long u = j.get<unsigned long long>();
        // lo is cast only when positive. With lo = -128 the cast would give a huge number, and a
        // valid 5 would be refused as too small.
        if (u > hi || (lo > 0 && u < static_cast<unsigned long long>(lo))) return expected();
        out = static_cast<long long>(u);  // wraps back for the largest unsigned fields
        return true;
    }
    long long n = j.get<long long>();
    // The sign is tested before the cast, since -1 as unsigned would exceed any smaller hi.
    if (n < lo || (n >= 0 && static_cast<unsigned long long>(n) > hi)) return expected();
    out = n;
    return true;
}

bool ReadColor(const Json& j, Color& c, std::string& err) {
    if (j.is_string()) {
        // "#rrggbb" or "#rrggbbaa"
        std::string s = j.get<std::string>();
        unsigned v = 0;
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#' &&
            std::sscanf(s.c_str() + 1, "%x", &v) == 1) {
            // Six digits get an opaque alpha: "#ff8000" reads as 0xff8000, becomes 0xff8000ff, and
            // gives 1, 128/255, 0, 1.
            if (s.size() == 7) v = (v << 8) | 0xffu;
            c = Color(((v >> 24) & 255) / 255.0f, ((v >> 16) & 255) / 255.0f,
                      ((v >> 8) & 255) / 255.0f, (v & 255) / 255.0f);
            return true;
        }
        return err = "expected a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b(, a)]", false;
    }
    // Alpha starts at 1 and stays so when the list has only three numbers.
    float f[4] = {0, 0, 0, 1};
    if (!ReadFloats(j, f, 3, 4, err)) {
        err = "expected a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b(, a)]";
        return false;
    }
    c = Color(f[0], f[1], f[2], f[3]);
    return true;
}

// q is written only on success, from either a quaternion object or a list of Euler angles.
bool ReadRotation(const Json& j, Quat& q, std::string& err) {
    if (j.is_object()) {
        for (const char* k : {"x", "y", "z", "w"})
            if (!j.contains(k) || !j[k].is_number())
                return err = "expected a quaternion {\"x\", \"y\", \"z\", \"w\"}", false;
        Quat raw;
        for (auto [k, v] : {std::pair{"w", &raw.w}, {"x", &raw.x}, {"y", &raw.y}, {"z", &raw.z}})
            if (!ReadFloat(j[k], *v, err)) return err = std::string(k) + ": " + err, false;
        // Multiplied in double because the square of a large float, such as 1e30, would overflow a
        // float. The result is scaled to unit length: w = 2 with the rest 0 has length 2 and
        // becomes w = 1.
        const double len = std::sqrt(double(raw.w) * raw.w + double(raw.x) * raw.x +
                                     double(raw.y) * raw.y + double(raw.z) * raw.z);
        if (!(len > 1e-12)) return err = "expected a quaternion of non-zero length", false;
        q = Quat(float(raw.w / len), float(raw.x / len), float(raw.y / len), float(raw.z / len));
        return true;
    }
    Vec3 e;
    // The shape is tested here first so that the message can name both accepted forms.
    if (!j.is_array() || j.size() != 3) {
        err = "expected Euler angles [x, y, z] in degrees or a quaternion object";
        return false;
    }
    // Fills e through the address of x, which relies on x, y and z lying next to each other in
    // Vec3.
    if (!ReadFloats(j, &e.x, 3, 3, err)) return false;
    q = math::Euler(e);
    return true;
}

}  // namespace detail
}  // namespace zel
