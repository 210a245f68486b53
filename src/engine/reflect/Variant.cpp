/*
 * Reads numbers out of a variant, finds object members by key, and renders a value as short text.
 * The two number readers convert between int and float and put that text in their errors.
 */
#include "engine/reflect/Variant.h"

#include <cmath>

namespace Tessel {

std::int64_t Variant::AsInt() const {
    if (auto* i = std::get_if<std::int64_t>(&_value)) return *i;
    if (auto* f = std::get_if<double>(&_value)) {
        // Only whole floats inside the 64-bit range pass: 3.0 gives 3, while 2.5, NaN and 1e19
        // throw. Casting an out-of-range double would be undefined.
        if (std::isfinite(*f) && *f == std::trunc(*f) && std::abs(*f) < 9.2e18) return static_cast<std::int64_t>(*f);
        throw ArgumentError("expected an integer, got " + Describe());
    }
    throw ArgumentError("expected an integer, got " + Describe());
}

double Variant::AsFloat() const {
    if (auto* f = std::get_if<double>(&_value)) return *f;
    if (auto* i = std::get_if<std::int64_t>(&_value)) return static_cast<double>(*i);
    throw ArgumentError("expected a number, got " + Describe());
}

// Scans in stored order, so the first of two equal keys wins. The pointer refers into this
// variant's own storage.
const Variant* Variant::Find(std::string_view key) const {
    if (auto* object = std::get_if<Object>(&_value))
        for (const auto& [k, v] : *object)
            if (k == key) return &v;
    return nullptr;
}

std::string Variant::Describe() const {
    switch (type()) {
        case Type::Null:
            return "null";
        case Type::Bool:
            return std::get<bool>(_value) ? "true" : "false";
        case Type::Int:
            return std::to_string(std::get<std::int64_t>(_value));
        case Type::Float:
            return std::to_string(std::get<double>(_value));
        case Type::String:
            return "\"" + std::get<std::string>(_value) + "\"";
        case Type::Array:
            return "[" + std::to_string(std::get<Array>(_value).size()) + " items]";
        case Type::Object:
            return "{" + std::to_string(std::get<Object>(_value).size()) + " members}";
    }
    return "?";
}

}  // namespace Tessel
