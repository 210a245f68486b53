/*
 * Picks at compile time how a field of type T is filled from a Variant and how it is copied into
 * another object. Containers and optionals hand each element to the codec of the element type, so
 * nested types work by recursion and are readable just when the innermost type is. The
 * FieldContext travels through these calls for the sake of the Ref codec, which uses it to resolve
 * and remap objects. Bad input is reported by throwing, and a target may by then be partly
 * written.
 */
#pragma once

#include <array>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/foundation/Maths.h"
#include "engine/reflect/Object.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/reflect/Variant.h"

namespace Tessel {

/// How a stored field is read from a template and copied with its tree. Specialise for a type of
/// another folder; the default copies by assignment and cannot be read.
template <class T, class = void>
struct FieldCodec {
    static constexpr bool readable = false;
    static void Copy(const T& from, T& to, FieldContext&) { to = from; }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_arithmetic_v<T> || std::is_enum_v<T>>> {
    static constexpr bool readable = true;
    static void Read(const Variant& v, T& out, FieldContext&) {
        // bool is an arithmetic type that is not floating point, so without this first test it
        // would fall into the AsInt branch below.
        if constexpr (std::is_same_v<T, bool>)
            out = v.AsBool();
        else if constexpr (std::is_floating_point_v<T>)
            out = static_cast<T>(v.AsFloat());
        else
            out = static_cast<T>(v.AsInt());
    }
    static void Copy(const T& from, T& to, FieldContext&) { to = from; }
};

template <>
struct FieldCodec<std::string> {
    static constexpr bool readable = true;
    static void Read(const Variant& v, std::string& out, FieldContext&) { out = v.AsString(); }
    static void Copy(const std::string& from, std::string& to, FieldContext&) { to = from; }
};

namespace Detail {
/// The n numbers of a vector-like value, from an object's members or from a list.
void ReadFloats(const Variant& v, std::initializer_list<const char*> names, float* out);
}  // namespace Detail

// ReadFloats writes one float per name, starting at the address of the value. The names must
// therefore match the float members of Type in number and in memory order.
#define TESSEL_FLOAT_CODEC(Type, ...)                                             \
    template <>                                                                   \
    struct FieldCodec<Type> {                                                     \
        static constexpr bool readable = true;                                    \
        static void Read(const Variant& v, Type& out, FieldContext&) {            \
            Detail::ReadFloats(v, {__VA_ARGS__}, reinterpret_cast<float*>(&out)); \
        }                                                                         \
        static void Copy(const Type& from, Type& to, FieldContext&) {             \
            to = from;                                                            \
        }                                                                         \
    };
TESSEL_FLOAT_CODEC(Vector2, "x", "y")
TESSEL_FLOAT_CODEC(Vector3, "x", "y", "z")
TESSEL_FLOAT_CODEC(Vector4, "x", "y", "z", "w")
TESSEL_FLOAT_CODEC(Quaternion, "x", "y", "z", "w")
TESSEL_FLOAT_CODEC(Color, "r", "g", "b", "a")
TESSEL_FLOAT_CODEC(Rect, "x", "y", "width", "height")
#undef TESSEL_FLOAT_CODEC

template <class T>
struct FieldCodec<Ref<T>> {
    static constexpr bool readable = true;
    static void Read(const Variant& v, Ref<T>& out, FieldContext& context) {
        // Find may give null for T. The lookup then asks for the class nearest to Object, and the
        // cast below does the real type check.
        const ClassInfo* cls = TypeRegistry::Instance().Find<T>();
        Object* o = context.Resolve(v, cls ? *cls : TypeRegistry::Instance().Nearest(typeid(Object)));
        T* typed = dynamic_cast<T*>(o);
        // A null result passes this test and clears the reference; an object that is not a T
        // throws, and out keeps its old value.
        if (o && !typed) throw ArgumentError("the reference " + v.Describe() + " names an object of another class");
        out = typed;
    }
    static void Copy(const Ref<T>& from, Ref<T>& to, FieldContext& context) {
        // The reference becomes null when Remap gives null or an object that is not a T.
        to = dynamic_cast<T*>(context.Remap(from.Get()));
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static constexpr bool readable = FieldCodec<T>::readable;
    // Clearing before the resize makes each element start from its default, so nothing of an
    // earlier value survives. Copy instead reuses the elements already in the target.
    static void Read(const Variant& v, std::vector<T>& out, FieldContext& context)
        requires FieldCodec<T>::readable
    {
        const auto& items = v.AsArray();
        out.clear();
        out.resize(items.size());
        for (std::size_t i = 0; i < items.size(); ++i) FieldCodec<T>::Read(items[i], out[i], context);
    }
    static void Copy(const std::vector<T>& from, std::vector<T>& to, FieldContext& context) {
        to.resize(from.size());
        for (std::size_t i = 0; i < from.size(); ++i) FieldCodec<T>::Copy(from[i], to[i], context);
    }
};

template <class T, std::size_t N>
struct FieldCodec<std::array<T, N>> {
    static constexpr bool readable = FieldCodec<T>::readable;
    // A list that is too long throws before anything is written. A shorter one is accepted: 2
    // items for 4 places fill places 0 and 1 and leave 2 and 3 as they were.
    static void Read(const Variant& v, std::array<T, N>& out, FieldContext& context)
        requires FieldCodec<T>::readable
    {
        const auto& items = v.AsArray();
        if (items.size() > N)
            throw ArgumentError("a list of " + std::to_string(items.size()) + " items for " + std::to_string(N) +
                                " places");
        for (std::size_t i = 0; i < items.size(); ++i) FieldCodec<T>::Read(items[i], out[i], context);
    }
    static void Copy(const std::array<T, N>& from, std::array<T, N>& to, FieldContext& context) {
        for (std::size_t i = 0; i < N; ++i) FieldCodec<T>::Copy(from[i], to[i], context);
    }
};

template <class T>
struct FieldCodec<std::optional<T>> {
    static constexpr bool readable = FieldCodec<T>::readable;
    // Null empties the optional. Otherwise emplace replaces an old value with a default one first,
    // so if the inner Read throws, the optional is left engaged.
    static void Read(const Variant& v, std::optional<T>& out, FieldContext& context)
        requires FieldCodec<T>::readable
    {
        if (v.IsNull()) return out.reset();
        out.emplace();
        FieldCodec<T>::Read(v, *out, context);
    }
    static void Copy(const std::optional<T>& from, std::optional<T>& to, FieldContext& context) {
        if (!from) return to.reset();
        // A value already present is kept and copied into, so the element codec has an object to
        // write to in both cases.
        if (!to) to.emplace();
        FieldCodec<T>::Copy(*from, *to, context);
    }
};

}  // namespace Tessel
