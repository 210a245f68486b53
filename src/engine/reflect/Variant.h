#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/foundation/Error.h"

namespace Tessel {

/// A value whose type is known only at run time: what a template stores for a field, and what a
/// message by name carries. Objects keep their keys in order.
class Variant {
public:
    using Array = std::vector<Variant>;
    using Object = std::vector<std::pair<std::string, Variant>>;
    enum class Type { Null, Bool, Int, Float, String, Array, Object };

    Variant() = default;
    Variant(std::nullptr_t) {}                                // NOLINT(google-explicit-constructor)
    Variant(bool v) : _value(v) {}                            // NOLINT(google-explicit-constructor)
    Variant(int v) : _value(static_cast<std::int64_t>(v)) {}  // NOLINT(google-explicit-constructor)
    Variant(std::int64_t v) : _value(v) {}                    // NOLINT(google-explicit-constructor)
    Variant(double v) : _value(v) {}                          // NOLINT(google-explicit-constructor)
    Variant(std::string v) : _value(std::move(v)) {}          // NOLINT(google-explicit-constructor)
    Variant(const char* v) : _value(std::string(v)) {}        // NOLINT(google-explicit-constructor)
    Variant(Array v) : _value(std::move(v)) {}                // NOLINT(google-explicit-constructor)
    Variant(Object v) : _value(std::move(v)) {}               // NOLINT(google-explicit-constructor)

    Type type() const { return static_cast<Type>(_value.index()); }
    bool IsNull() const { return type() == Type::Null; }

    bool AsBool() const { return Expect<bool>("a flag"); }
    std::int64_t AsInt() const;
    double AsFloat() const;
    const std::string& AsString() const { return Expect<std::string>("a text"); }
    const Array& AsArray() const { return Expect<Array>("a list"); }
    const Object& AsObject() const { return Expect<Object>("an object"); }

    /// The member of an object, or null when there is none (or this is no object).
    const Variant* Find(std::string_view key) const;
    /// A short text for messages: "1.5", "\"a\"", "[3 items]".
    std::string Describe() const;

private:
    template <class T>
    const T& Expect(const char* what) const {
        if (auto* v = std::get_if<T>(&_value)) return *v;
        throw ArgumentError(std::string("expected ") + what + ", got " + Describe());
    }

    std::variant<std::monostate, bool, std::int64_t, double, std::string, Array, Object> _value;
};

}  // namespace Tessel
