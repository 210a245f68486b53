/*
 * Reads the optional release settings and refuses anything the later steps could not use.
 * ReadPackConfig starts from the defaults of PackConfig, overwrites them member by member, and
 * checks variant and useBackup once the loop is over. Lines of the remote configuration pass
 * through ConfigLineReads first, and the server folder each one names is then collected without
 * repeats.
 */
#include "pack/PackConfig.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "pack/BundleWriter.h"

namespace VeskPack {

namespace {

using Json = nlohmann::json;

/// Whether the launcher reads the line as an entry: "key value", or "#begin-end value", with exactly
/// one space. Numbers in versions are not checked here: the launcher reads a bad one as 0.
bool ConfigLineReads(const std::string& line) {
    const auto space = line.find(' ');
    // Refuses a line with no space, an empty key, an empty value, a second space or a line break.
    // "1.2 public" passes; "1.2  public" does not.
    if (space == std::string::npos || space == 0 || space + 1 == line.size() ||
        line.find(' ', space + 1) != std::string::npos || line.find('\n') != std::string::npos)
        return false;
    if (line[0] != '#') return true;
    // For "#1.0-1.5 public" the space is at 8, so the range is "1.0-1.5" with its dash at 3. Both
    // ends must be non-empty and a second dash is refused.
    const std::string range = line.substr(1, space - 1);
    const auto dash = range.find('-');
    return dash != std::string::npos && dash != 0 && dash + 1 < range.size() &&
           range.find('-', dash + 1) == std::string::npos;
}

}  // namespace

PackConfig ReadPackConfig(const std::filesystem::path& source) {
    PackConfig config;
    const auto path = source / PackConfigFile;
    if (!std::filesystem::exists(path)) return config;
    const std::string where = path.string();
    std::ifstream in(path);
    // A file that exists but cannot be opened gives no JSON either, so it ends in the error below
    // and not in silent defaults.
    const Json json = Json::parse(in, nullptr, false);
    if (json.is_discarded() || !json.is_object())
        throw SourceError(where, "the release settings must be a JSON object");

    // The members that are plain texts, each with the field it fills; the loop below handles the
    // other kinds by name.
    const std::pair<const char*, std::string*> texts[] = {
        {"variant", &config.variant},
        {"gameReleaseVersion", &config.gameReleaseVersion},
        {"versionCustomContent", &config.versionCustomContent},
        {"useBackup", &config.useBackup},
    };
    for (const auto& [key, value] : json.items()) {
        bool known = false;
        for (const auto& [name, field] : texts)
            if (key == name) {
                if (!value.is_string()) throw SourceError(where, "\"" + key + "\" must be a text");
                *field = value.get<std::string>();
                known = true;
            }
        if (known) continue;
        if (key == "remoteConfig") {
            if (!value.is_array()) throw SourceError(where, "\"remoteConfig\" must be a list of lines");
            for (const auto& line : value) {
                if (!line.is_string() || !ConfigLineReads(line.get<std::string>()))
                    throw SourceError(where, "the launcher cannot read the configuration line " + line.dump() +
                                                 ": it is \"version segment\" or \"#first-last segment\"");
                const std::string text = line.get<std::string>();
                // ConfigLineReads has made sure of exactly one space, so everything after it is
                // the folder: "1.2 public" gives "public".
                const std::string segment = text.substr(text.find(' ') + 1);
                // Pack uses this name as a folder below "server", so a separator or ".." would
                // place files somewhere else.
                if (segment == "." || segment == ".." || segment.find_first_of("/\\\r") != std::string::npos)
                    throw SourceError(where, "the configuration line " + line.dump() +
                                                 " names a server folder that is no plain name");
                config.remoteConfig.push_back(text);
                // Several lines may send versions to one folder. Each line is kept in its order,
                // but the folder is listed once, so Pack copies the release there once.
                if (std::find(config.segments.begin(), config.segments.end(), segment) == config.segments.end())
                    config.segments.push_back(segment);
            }
        } else if (key == "silentUpdate") {
            if (!value.is_boolean()) throw SourceError(where, "\"silentUpdate\" must be true or false");
            config.silentUpdate = value.get<bool>();
        } else {
            throw SourceError(where, "unknown setting \"" + key + "\"");
        }
    }
    // Checked after the loop so that the value in force is tested, whether it came from the file
    // or is the default.
    if (config.variant.empty() || config.variant.find_first_of("/\\.") != std::string::npos)
        throw SourceError(where, "\"variant\" must be a plain name");
    if (!config.useBackup.empty()) {
        const auto bar = config.useBackup.find('|');
        // Exactly one bar is needed, with something before it; the part after it may be empty.
        // "a|b" passes, "|b" and "a|b|c" do not.
        if (bar == std::string::npos || bar == 0 || config.useBackup.find('|', bar + 1) != std::string::npos)
            throw SourceError(where, "\"useBackup\" must be \"old part|new part\"");
    }
    return config;
}

}  // namespace VeskPack
