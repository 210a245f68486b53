#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "engine/foundation/Error.h"

namespace Tessel {

/// A composite format that names a placeholder it has no argument for, or that is malformed.
class FormatError : public Error {
public:
    using Error::Error;
};

/// One argument of a composite format: a number, a flag, a text or nothing. Anything with a
/// ToString(const T&) found by lookup is taken as its text.
class FormatArg {
public:
    using Value = std::variant<std::monostate, bool, std::int64_t, std::uint64_t, double, float, std::string>;

    FormatArg() = default;
    FormatArg(std::nullptr_t) {}      // NOLINT(google-explicit-constructor)
    FormatArg(bool v) : _value(v) {}  // NOLINT(google-explicit-constructor)
    template <class I>
        requires(std::is_integral_v<I> && !std::is_same_v<I, bool> && std::is_signed_v<I>)
    FormatArg(I v) : _value(static_cast<std::int64_t>(v)) {}  // NOLINT(google-explicit-constructor)
    template <class I>
        requires(std::is_integral_v<I> && !std::is_same_v<I, bool> && std::is_unsigned_v<I>)
    FormatArg(I v) : _value(static_cast<std::uint64_t>(v)) {}  // NOLINT(google-explicit-constructor)
    template <class E>
        requires std::is_enum_v<E>
    FormatArg(E v) : FormatArg(static_cast<std::underlying_type_t<E>>(v)) {}  // NOLINT(google-explicit-constructor)
    FormatArg(double v) : _value(v) {}                                        // NOLINT(google-explicit-constructor)
    FormatArg(float v) : _value(v) {}                                         // NOLINT(google-explicit-constructor)
    FormatArg(std::string v) : _value(std::move(v)) {}                        // NOLINT(google-explicit-constructor)
    FormatArg(std::string_view v) : _value(std::string(v)) {}                 // NOLINT(google-explicit-constructor)
    FormatArg(const char* v) : _value(v ? std::string(v) : std::string()) {}  // NOLINT(google-explicit-constructor)
    template <class T>
        requires requires(const T& t) {
            { ToString(t) } -> std::convertible_to<std::string>;
        }
    FormatArg(const T& v) : _value(std::string(ToString(v))) {}  // NOLINT(google-explicit-constructor)

    const Value& value() const { return _value; }

private:
    Value _value;
};

/// Fills a composite format: "{0}", "{1,-8}", "{2:F2}"; "{{" and "}}" stand for braces. Format
/// strings: F and Fn (fixed, 2 places by default), N and Nn (with group separators), D and Dn, X and
/// x with a width ("x2"), and custom zero patterns ("000", "0.00"). Without a format, integers are
/// decimal, flags "True" and "False", floats their shortest round-trip form, nothing the empty text.
/// Halves round away from zero. Raises FormatError for a bad placeholder or a missing argument.
std::string Format(std::string_view format, std::span<const FormatArg> args);

inline std::string Format(std::string_view format, std::initializer_list<FormatArg> args) {
    return Format(format, std::span<const FormatArg>(args.begin(), args.size()));
}

/// One argument alone, formatted as "{0:spec}" would format it.
std::string FormatValue(const FormatArg& arg, std::string_view spec = {});

}  // namespace Tessel
