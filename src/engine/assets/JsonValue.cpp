/*
 * Parses the text into a JSON tree, then copies that tree recursively into a Variant. The nesting
 * limit is applied in both passes: a callback watches it during parsing, and Convert counts it
 * down again. The ordered JSON type keeps object members in the order they were written.
 */
#include "engine/assets/JsonValue.h"

#include <nlohmann/json.hpp>

namespace Tessel {

namespace {

using Json = nlohmann::ordered_json;

Variant Convert(const Json& j, int depthLeft) {
    // A scalar uses up a level too: with maxDepth 1, [[]] converts, while the 1 in [[1]] arrives
    // with -1 and raises.
    if (depthLeft < 0) throw DataError("the JSON nests too deeply");
    switch (j.type()) {
        case Json::value_t::null:
            return {};
        case Json::value_t::boolean:
            return j.get<bool>();
        case Json::value_t::number_integer:
            return j.get<std::int64_t>();
        case Json::value_t::number_unsigned: {
            auto u = j.get<std::uint64_t>();
            // Integers are kept signed, so 9223372036854775808, one past INT64_MAX, becomes a
            // double; larger values may be rounded.
            if (u > static_cast<std::uint64_t>(INT64_MAX)) return static_cast<double>(u);
            return static_cast<std::int64_t>(u);
        }
        case Json::value_t::number_float:
            return j.get<double>();
        case Json::value_t::string:
            return j.get<std::string>();
        case Json::value_t::array: {
            Variant::Array items;
            items.reserve(j.size());
            for (const auto& item : j) items.push_back(Convert(item, depthLeft - 1));
            return items;
        }
        case Json::value_t::object: {
            Variant::Object members;
            members.reserve(j.size());
            for (const auto& [key, value] : j.items()) members.emplace_back(key, Convert(value, depthLeft - 1));
            return members;
        }
        default:
            throw DataError("the JSON holds a value of an unsupported kind");
    }
}

}  // namespace

Variant ParseJson(std::string_view text, int maxDepth) {
    // The parser's own depth check runs before any value is built.
    bool tooDeep = false;
    Json::parser_callback_t limit = [&](int depth, Json::parse_event_t event, Json&) {
        if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
            depth > maxDepth)
            tooDeep = true;
        return !tooDeep;
    };
    // The final false makes malformed text come back as a discarded value instead of an exception.
    Json j = Json::parse(text.begin(), text.end(), limit, false);
    if (tooDeep) throw DataError("the JSON nests deeper than " + std::to_string(maxDepth) + " levels");
    if (j.is_discarded()) throw DataError("the JSON is malformed");
    return Convert(j, maxDepth);
}

}  // namespace Tessel
