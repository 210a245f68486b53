#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "base/BinaryGraph.h"

namespace Vesk::VeskEngine::Base {

/// The bundles each bundle depends on, loaded before it, and the set of depended bundles, which
/// contents keep loaded after taking their main asset: every path named in a dependency list, and
/// those added by AddDependedRes once a table is installed. Keys compare exactly. Main thread only.
class ResDepender {
public:
    /// Key: bundle path with extension, as requested; value: its dependencies in gathering order.
    using DependInfo = Game::TextListMap;

    /// Installs the table and rebuilds the depended set from it, dropping paths added before.
    void SetDependInfo(std::optional<DependInfo> info);
    /// Lost before the first SetDependInfo.
    void AddDependedRes(const std::string& resPath);
    /// The path's list; null without table or entry.
    const std::vector<std::string>* GetResDepList(const std::string& resPath) const;
    bool IsDependedRes(const std::string& resPath) const;

private:
    std::optional<DependInfo> _resDepInfo;
    std::optional<std::unordered_set<std::string>> _resDependSet;
};

}  // namespace Vesk::VeskEngine::Base
