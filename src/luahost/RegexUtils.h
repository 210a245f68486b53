#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/reflect/LuaFunction.h"

namespace Tessel {
class TypeRegistry;
}

namespace Vesk::VeskEngine::Utils {

/// Regular expressions that scripts install (a word filter, say) and a test whether a text
/// matches one of them. Patterns are PCRE2 in UTF mode, case-sensitive, single-line; each match
/// runs under a limit of steps, so that no pattern can stall the frame: a test that reaches it
/// counts as no match and logs a warning. Compiled patterns are kept while they are in the list.
/// Main thread only.
class RegexUtils {
public:
    static constexpr std::uint32_t MATCH_LIMIT = 100000;

    static inline std::vector<std::string> patternList;

    /// Empties the list, then appends the text of every value whose key is an integer, in the
    /// table's iteration order.
    static void InitPatternList(const Tessel::LuaTable& patternTable);
    /// Whether the text matches one of the list's patterns, tried in order.
    static bool CheckMatch(const std::optional<std::string>& content);
    /// Whether the pattern matches somewhere in the text. A pattern that does not compile, or no
    /// text, logs a warning and gives false.
    static bool CheckMatch(const std::optional<std::string>& content, const std::string& pattern);
};

void DescribeRegexUtils(Tessel::TypeRegistry& types);

}  // namespace Vesk::VeskEngine::Utils
