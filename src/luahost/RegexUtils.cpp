/*
 * Tests texts against PCRE2 patterns that are compiled on first use and cached by their text.
 * Compile feeds Matches, which throws for a bad pattern or a failed run, and the public CheckMatch
 * turns such exceptions into a warning and false. InitPatternList replaces the list and empties
 * the cache with it, so no reference from Compile may be held across that call.
 */
#include "luahost/RegexUtils.h"

// PCRE2 wants this defined before its header is included; 8 maps the unsuffixed names to the 8-bit
// functions, which fit std::string.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <map>
#include <memory>

#include "base/VLogger.h"
#include "engine/foundation/Error.h"
#include "engine/foundation/Format.h"
#include "engine/reflect/ClassBuilder.h"

namespace Vesk::VeskEngine::Utils {

namespace {

struct CodeDeleter {
    void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
using Code = std::unique_ptr<pcre2_code, CodeDeleter>;

/// Compiled patterns by text; a pattern that does not compile is kept as its message.
struct Compiled {
    Code code;
    std::string error;
};

std::map<std::string, Compiled, std::less<>>& Cache() {
    static std::map<std::string, Compiled, std::less<>> cache;
    return cache;
}

// Failures are cached as well, so a broken pattern is compiled once and then reports its stored
// message. Map nodes do not move, so the returned reference survives later insertions, until the
// cache is cleared. Patterns passed straight to the two-argument CheckMatch land here too.
const Compiled& Compile(const std::string& pattern) {
    auto& cache = Cache();
    if (auto it = cache.find(pattern); it != cache.end()) return it->second;
    int code = 0;
    PCRE2_SIZE offset = 0;
    Compiled compiled;
    // The explicit length lets a pattern contain zero bytes. PCRE2_MATCH_INVALID_UTF makes
    // malformed UTF-8 in the tested text simply fail to match at that spot instead of ending the
    // match with an error.
    compiled.code.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                      PCRE2_UTF | PCRE2_MATCH_INVALID_UTF, &code, &offset, nullptr));
    if (!compiled.code) {
        PCRE2_UCHAR buffer[256];
        pcre2_get_error_message(code, buffer, sizeof buffer);
        compiled.error = std::string(reinterpret_cast<const char*>(buffer)) + " at offset " + std::to_string(offset);
    }
    return cache.emplace(pattern, std::move(compiled)).first->second;
}

/// Whether the text matches; raises with the library's message when the pattern cannot run.
bool Matches(const std::string& content, const std::string& pattern) {
    const Compiled& compiled = Compile(pattern);
    if (!compiled.code) throw Tessel::ArgumentError(compiled.error);
    // Frees both objects on every way out, the throws included; PCRE2's free functions accept
    // null, so a single failed allocation is covered.
    struct Data {
        pcre2_match_data* data;
        pcre2_match_context* context;
        ~Data() {
            pcre2_match_data_free(data);
            pcre2_match_context_free(context);
        }
    } m{pcre2_match_data_create_from_pattern(compiled.code.get(), nullptr), pcre2_match_context_create(nullptr)};
    if (!m.data || !m.context) throw Tessel::Error("out of memory for a regular expression");
    pcre2_set_match_limit(m.context, RegexUtils::MATCH_LIMIT);
    // A tenth of the match limit, so 10000 levels of backtracking depth. Reaching either limit
    // gives a negative code other than NOMATCH, which ends in the throw below.
    pcre2_set_depth_limit(m.context, RegexUtils::MATCH_LIMIT / 10);
    const int rc = pcre2_match(compiled.code.get(), reinterpret_cast<PCRE2_SPTR>(content.data()), content.size(), 0, 0,
                               m.data, m.context);
    if (rc >= 0) return true;
    if (rc == PCRE2_ERROR_NOMATCH) return false;
    PCRE2_UCHAR buffer[256];
    pcre2_get_error_message(rc, buffer, sizeof buffer);
    throw Tessel::Error(reinterpret_cast<const char*>(buffer));
}

}  // namespace

void RegexUtils::InitPatternList(const Tessel::LuaTable& patternTable) {
    patternList.clear();
    Cache().clear();
    if (!patternTable) return;
    lua_State* L = patternTable.ref().Push();
    const int table = lua_gettop(L);
    // The nil key starts the traversal; each round then has the key at -2 and the value at -1.
    lua_pushnil(L);
    while (lua_next(L, table) != 0) {
        // Only the integer keys count; a value that is no text is taken as Lua would show it.
        if (lua_isinteger(L, -2)) {
            std::size_t n = 0;
            // Pushes the text as an extra stack slot, hence the pop inside the branch. The second
            // pop drops the value and leaves the key, which lua_next needs to go on.
            const char* text = luaL_tolstring(L, -1, &n);
            patternList.emplace_back(text, n);
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }
    lua_settop(L, table - 1);
}

bool RegexUtils::CheckMatch(const std::optional<std::string>& content) {
    // Exceptions are caught per pattern, so a broken one is logged and the next is still tried. An
    // empty list gives false.
    for (const std::string& pattern : patternList)
        if (CheckMatch(content, pattern)) return true;
    return false;
}

bool RegexUtils::CheckMatch(const std::optional<std::string>& content, const std::string& pattern) {
    try {
        if (!content) throw Tessel::ArgumentError("there is no text to match");
        return Matches(*content, pattern);
    } catch (const std::exception& e) {
        Base::VLogger::Warning(Tessel::Format("Exception content {0} pattern {1} e.Message {2}",
                                              {content.value_or(""), pattern, e.what()}));
        return false;
    }
}

void DescribeRegexUtils(Tessel::TypeRegistry& types) {
    types.Class<RegexUtils>("Vesk.VeskEngine.Utils.RegexUtils")
        .StaticField<&RegexUtils::patternList>("patternList")
        .Function<&RegexUtils::InitPatternList>("InitPatternList")
        .Function<static_cast<bool (*)(const std::optional<std::string>&)>(&RegexUtils::CheckMatch)>("CheckMatch")
        .Function<static_cast<bool (*)(const std::optional<std::string>&, const std::string&)>(
            &RegexUtils::CheckMatch)>("CheckMatch");
}

}  // namespace Vesk::VeskEngine::Utils
