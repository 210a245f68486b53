#pragma once

#include <memory>
#include <string>
#include <vector>

namespace Tessel {

/// The values of a deployment: server addresses, scramble tables, keys. The build's own values are
/// compiled in; a JSON object laid over them replaces them key by key. An overlay is checked whole
/// before any of it applies, and a value may not change its kind (text, number, flag, list).
/// Reading is safe from any thread; overlays belong to start-up.
class Settings {
public:
    static Settings& Instance();

    /// Lays the members of a JSON object over the current values; raises Tessel::Error with the
    /// reason when the text is not such an object or a value has the wrong kind.
    void Overlay(const std::string& jsonText);
    /// The same for a file; the error names the file.
    void LoadOverlayFile(const std::string& path);

    /// Each getter raises Tessel::Error naming the key when it is missing or of another type.
    bool Has(const std::string& key) const;
    std::string GetString(const std::string& key) const;
    int GetInt(const std::string& key) const;
    float GetFloat(const std::string& key) const;
    bool GetBool(const std::string& key) const;
    std::vector<int> GetIntList(const std::string& key) const;
    std::vector<std::string> GetStringList(const std::string& key) const;

    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;
    ~Settings();

private:
    Settings();

    struct Values;
    std::unique_ptr<Values> _values;
};

}  // namespace Tessel
