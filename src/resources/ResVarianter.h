#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/BinaryGraph.h"

namespace Vesk::VeskEngine::Base {

/// The extension of a requested path. A bundle that exists in several variants is requested
/// without extension and gets the extension of the variant at the current level (a level beyond
/// the list picks its last variant); any other path without a "." gets ".ab"; a path with a "."
/// anywhere stays as it is. Empty until the boot installs the table. Main thread only.
class ResVarianter {
public:
    /// Key: bundle path without extension; value: its variants' extensions without the ".".
    using VariantInfo = Game::TextListMap;

    void SetVariantInfo(std::optional<VariantInfo> info) { _resVarInfo = std::move(info); }
    void SetResVarLevel(std::int32_t lvl) { _resVarLevel = lvl; }
    std::int32_t GetResVarLevel() const { return _resVarLevel; }

    /// The extension, with its ".", that the path gets at the current or the given level.
    std::string GetResVariantName(std::string_view resPath) const;
    std::string GetResVariantName(std::string_view resPath, std::int32_t resVarLevel) const;
    /// The path as requested: an extension added when it has no "." at all.
    std::string ResPathVariant(std::string_view resPath) const;
    /// The path with its extension replaced by the current variant's (or ".ab").
    std::string ResPathCheckVariant(std::string_view resPath) const;

private:
    std::int32_t _resVarLevel = 0;
    std::optional<VariantInfo> _resVarInfo;
};

}  // namespace Vesk::VeskEngine::Base
