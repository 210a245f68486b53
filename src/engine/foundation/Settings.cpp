#include "engine/foundation/Settings.h"

#include <limits>
#include <mutex>
#include <shared_mutex>

#include <nlohmann/json.hpp>

#include "engine/foundation/Error.h"
#include "engine/foundation/SafeFile.h"

namespace Tessel {
namespace {

constexpr const char* DEFAULTS =
#include "config/SettingsDefaults.inc"
    ;

using Json = nlohmann::json;

/// What a value is, for the rule that an overlay keeps each value's kind.
const char* KindOf(const Json& value) {
    if (value.is_string()) return "text";
    if (value.is_number()) return "number";
    if (value.is_boolean()) return "flag";
    if (value.is_array()) return "list";
    if (value.is_object()) return "object";
    return "null";
}

Json ParseObject(const std::string& text, const std::string& source) {
    Json parsed;
    try {
        parsed = Json::parse(text);
    } catch (const Json::exception& e) {
        throw Error(source + " is not valid JSON: " + e.what());
    }
    if (!parsed.is_object()) throw Error(source + " must be a JSON object, not a " + KindOf(parsed));
    return parsed;
}

int ToInt(const Json& value, const std::string& what) {
    if (value.is_number_integer()) {
        if (value.is_number_unsigned()) {
            auto v = value.get<std::uint64_t>();
            if (v <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return static_cast<int>(v);
        } else {
            auto v = value.get<std::int64_t>();
            if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
                return static_cast<int>(v);
        }
        throw Error(what + " is out of the range of an integer");
    }
    throw Error(what + " is not an integer");
}

}  // namespace

struct Settings::Values {
    mutable std::shared_mutex lock;
    Json values;

    const Json& Get(const std::string& key) const {
        auto it = values.find(key);
        if (it == values.end()) throw Error("setting \"" + key + "\" is missing");
        return *it;
    }
};

Settings::Settings() : _values(std::make_unique<Values>()) {
    _values->values = ParseObject(DEFAULTS, "the built-in settings");
}

Settings::~Settings() = default;

Settings& Settings::Instance() {
    static Settings instance;
    return instance;
}

void Settings::Overlay(const std::string& jsonText) {
    Json overlay = ParseObject(jsonText, "the settings overlay");
    std::unique_lock guard(_values->lock);
    Json& values = _values->values;
    for (const auto& [key, value] : overlay.items()) {
        auto current = values.find(key);
        if (current != values.end() && std::string(KindOf(*current)) != KindOf(value)) {
            throw Error("setting \"" + key + "\" must be a " + KindOf(*current) + ", not a " + KindOf(value));
        }
    }
    for (const auto& [key, value] : overlay.items()) values[key] = value;
}

void Settings::LoadOverlayFile(const std::string& path) {
    std::string reason;
    auto text = ReadWholeText(path, &reason);
    if (!text) throw Error("settings file: " + reason);
    try {
        Overlay(*text);
    } catch (const Error& e) {
        throw Error("settings file \"" + path + "\": " + e.what());
    }
}

bool Settings::Has(const std::string& key) const {
    std::shared_lock guard(_values->lock);
    return _values->values.contains(key);
}

std::string Settings::GetString(const std::string& key) const {
    std::shared_lock guard(_values->lock);
    const Json& value = _values->Get(key);
    if (!value.is_string()) throw Error("setting \"" + key + "\" is not a text");
    return value.get<std::string>();
}

int Settings::GetInt(const std::string& key) const {
    std::shared_lock guard(_values->lock);
    return ToInt(_values->Get(key), "setting \"" + key + "\"");
}

float Settings::GetFloat(const std::string& key) const {
    std::shared_lock guard(_values->lock);
    const Json& value = _values->Get(key);
    if (!value.is_number()) throw Error("setting \"" + key + "\" is not a number");
    return value.get<float>();
}

bool Settings::GetBool(const std::string& key) const {
    std::shared_lock guard(_values->lock);
    const Json& value = _values->Get(key);
    if (!value.is_boolean()) throw Error("setting \"" + key + "\" is not a flag");
    return value.get<bool>();
}

std::vector<int> Settings::GetIntList(const std::string& key) const {
    std::shared_lock guard(_values->lock);
    const Json& value = _values->Get(key);
    if (!value.is_array()) throw Error("setting \"" + key + "\" is not a list");
    std::vector<int> out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i)
        out.push_back(ToInt(value[i], "item " + std::to_string(i) + " of setting \"" + key + "\""));
    return out;
}

std::vector<std::string> Settings::GetStringList(const std::string& key) const {
    std::shared_lock guard(_values->lock);
    const Json& value = _values->Get(key);
    if (!value.is_array()) throw Error("setting \"" + key + "\" is not a list");
    std::vector<std::string> out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (!value[i].is_string())
            throw Error("item " + std::to_string(i) + " of setting \"" + key + "\" is not a text");
        out.push_back(value[i].get<std::string>());
    }
    return out;
}

}  // namespace Tessel
