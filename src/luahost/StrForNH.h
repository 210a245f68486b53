#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Tessel {
class TypeRegistry;
}

namespace Vesk::VeskEngine::Utils {

/// Texts that scripts hand to native code again and again (resource paths, atlas and icon names),
/// registered once and passed by id. Ids count from 0, one per registration, and are never reused
/// or freed, across Lua restarts too; the same text registered twice has two ids. Native users take
/// id 0 to mean no text. Main thread only.
class StrForNH {
public:
    static std::int32_t AddStr(const std::string& str);
    /// Raises IndexError for an id that was never handed out.
    static const std::string& GetStr(std::int32_t index);
    /// A copy, in id order.
    static std::vector<std::string> GetAllStr() { return _strList; }

private:
    static inline std::vector<std::string> _strList;
};

void DescribeStrForNH(Tessel::TypeRegistry& types);

}  // namespace Vesk::VeskEngine::Utils
