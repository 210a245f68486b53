/*
 * Forwards log calls to BaseLogger and keeps repeated lines out through a filter that it hands to
 * that logger. The facade's operations start with Install, so the filter is in place before the
 * first line, setting or callback goes through here. The filter's state is one process-wide queue
 * of recent lines under one mutex. The second half serves scripts: it copies Lua arguments into
 * C++ values, then calls the same operations as native code, so both share the filter and the
 * level checks.
 */
#include "base/VLogger.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "engine/reflect/ClassBuilder.h"

namespace Vesk::VeskEngine::Base {

using Plugins::Base::BaseLogger;
using Plugins::Base::LogLevel;

namespace {

// Shared by the whole process, so the filter is set once whichever operation or thread comes
// first.
std::once_flag installed;

// Built on first use, so it is ready even when something logs during static initialisation. The
// mutex is not recursive: code that runs under it must not come back into the filter.
std::mutex& filterLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace

// After the first call this does nothing. A thread that arrives while the first call is still
// running waits for it, so it cannot go on to log before the filter is set.
void VLogger::Install() {
    std::call_once(installed, [] { BaseLogger::SetFilterMsgCallback(&VLogger::HashString); });
}

// Compares whole strings, not hashes, so two different lines are never taken for the same one. The
// search is linear, and its cost grows with MAX_CACHE_QUEUE_NUM.
bool VLogger::HashString(const std::string& str) {
    std::lock_guard guard(filterLock());
    if (!hashqueue) hashqueue.emplace();
    // A hit leaves the queue as it is: a repeated line does not move to the back and ages from
    // when it was let through. With a limit of 2, the lines A, B, A, C, A drop the second A; C
    // then pushes the first A out, so the last A passes.
    if (std::find(hashqueue->begin(), hashqueue->end(), str) != hashqueue->end()) return true;
    // The new line goes in before trimming, so a limit of 0 empties the queue again and filters
    // nothing. The limit is read on each admitted line, and the loop can remove several entries
    // after it was lowered. A negative limit is raised to 0 before the cast, which would otherwise
    // turn it into a huge size.
    hashqueue->push_back(str);
    while (hashqueue->size() > static_cast<std::size_t>(std::max(MAX_CACHE_QUEUE_NUM, 0))) hashqueue->pop_front();
    return false;
}

void VLogger::Debug(std::string_view message, Args args) {
    Install();
    BaseLogger::Debug(message, args);
}

void VLogger::Info(std::string_view message, Args args) {
    Install();
    if (BaseLogger::Enabled(LogLevel::INFO)) BaseLogger::Info(message, args);
}

void VLogger::Warning(std::string_view message, Args args) {
    Install();
    BaseLogger::Warning(message, args);
}

void VLogger::InfoNoStack(std::string_view message, Args args) {
    Install();
    BaseLogger::InfoNoStack(message, args);
}

void VLogger::WarningNoStack(std::string_view message, Args args) {
    Install();
    BaseLogger::WarningNoStack(message, args);
}

void VLogger::Error(std::string_view message, Args args) {
    Install();
    BaseLogger::Error(message, args);
}

void VLogger::Except(std::string_view message, Args args) {
    Install();
    BaseLogger::Except(message, args);
}

void VLogger::Critical(std::string_view message, Args args) {
    Install();
    BaseLogger::Critical(message, args);
}

void VLogger::SNError(std::string_view message, Args args) {
    Install();
    BaseLogger::Warning(message, args);
}

void VLogger::Assert(bool comparison, const std::optional<std::string>& message, Args args) {
    Install();
    BaseLogger::Assert(comparison, message, args);
}

void VLogger::Test(bool comparison, const std::optional<std::string>& message, Args args) {
    Install();
    // Leaves before any formatting when the check passed or debug lines are off.
    if (comparison || !BaseLogger::Enabled(LogLevel::DEBUG)) return;
    // The message is formatted here because it is wrapped in fixed text afterwards. For example,
    // "n={0}" with 3 gives "Test n=3 #", and no message gives "Test comparison not pass!! #".
    const std::string text = message ? BaseLogger::LoggerStringFormat(*message, args) : "comparison not pass!!";
    BaseLogger::Debug("Test " + text + " #", {});
}

void VLogger::ArrayDebug(Args values) {
    Install();
    // Checked first so that a large array is not turned into text for nothing.
    if (!BaseLogger::Enabled(LogLevel::DEBUG)) return;
    std::string text = "Array: ";
    for (std::size_t i = 0; i < values.size(); ++i) {
        // The separator goes before each item but the first, so 1, 2, 3 gives "Array: 1, 2, 3"
        // with nothing trailing.
        if (i > 0) text += ", ";
        text += Tessel::FormatValue(values[i]);
    }
    BaseLogger::Debug(text, {});
}

bool VLogger::GetShowStackState() {
    Install();
    return BaseLogger::GetShowStackState();
}

void VLogger::SetShowStackState(bool showStack) {
    Install();
    BaseLogger::SetShowStackState(showStack);
}

bool VLogger::GetWriteState() {
    Install();
    return BaseLogger::GetWriteState();
}

void VLogger::SetWriteState(bool writeState) {
    Install();
    BaseLogger::SetWriteState(writeState);
}

void VLogger::RegisterLogMsgCallBack(const LogMsgCallback& lmCB) {
    Install();
    BaseLogger::RegisterLogMsgCallBack(lmCB);
}

void VLogger::UnRegisterLogMsgCallBack(const LogMsgCallback& lmCB) {
    Install();
    BaseLogger::UnRegisterLogMsgCallBack(lmCB);
}

void VLogger::Release() {
    Install();
    BaseLogger::Release();
}

// Scripts ------------------------------------------------------------------------------------------
namespace {

/// A script value as a format argument: numbers, flags and texts as themselves, nil as nothing,
/// anything else as its text form.
Tessel::FormatArg FormatArgAt(lua_State* L, int index) {
    // Leaves the Lua stack as it found it, which lets callers use relative indices such as -1 and
    // walk several arguments in a row.
    switch (lua_type(L, index)) {
        case LUA_TNONE:
        case LUA_TNIL:
            return {};
        case LUA_TBOOLEAN:
            return lua_toboolean(L, index) != 0;
        case LUA_TNUMBER:
            // Lua keeps integers and floats apart: 3 goes on as a 64-bit integer and 3.0 as a
            // double, so large integers lose no digits.
            if (lua_isinteger(L, index)) return static_cast<std::int64_t>(lua_tointeger(L, index));
            return static_cast<double>(lua_tonumber(L, index));
        default: {
            std::size_t length = 0;
            // Pushes the text form, which may run the value's __tostring. The characters belong to
            // that pushed string, so they are copied before the pop; the explicit length keeps
            // embedded zeros.
            const char* text = luaL_tolstring(L, index, &length);
            std::string value(text, length);
            lua_pop(L, 1);
            return value;
        }
    }
}

/// What scripts pass to a logging operation: the message (its text form; none for nil) and the
/// format's arguments after it.
struct ScriptMessage {
    explicit ScriptMessage(Tessel::Lua::VarArgs rest) {
        if (rest.count > 0 && !lua_isnil(rest.L, rest.first)) {
            std::size_t length = 0;
            const char* text = luaL_tolstring(rest.L, rest.first, &length);
            message.emplace(text, length);
            lua_pop(rest.L, 1);
        }
        // Starts at 1 because argument 0 is the message. With first = 2 and count = 3, the message
        // is at index 2 and the arguments at 3 and 4. They are collected even when the message is
        // nil.
        for (int i = 1; i < rest.count; ++i) args.push_back(FormatArgAt(rest.L, rest.first + i));
    }
    // Turns a nil message into an empty one for the level operations. Assert and Test take the
    // optional itself, so that they can tell the two apart.
    std::string text() const { return message.value_or(std::string()); }

    std::optional<std::string> message;
    std::vector<Tessel::FormatArg> args;
};

// Adapts one level operation to a script call. The temporary text and the argument vector both
// live until Level returns, which is as long as its view and span need them.
template <void (*Level)(std::string_view, VLogger::Args)>
void ScriptLevel(Tessel::Lua::VarArgs rest) {
    ScriptMessage m(rest);
    Level(m.text(), m.args);
}

// Reads the table's items from 1 up to its length. No argument or nil gives an empty list; any
// other value that is not a table is an argument error.
std::vector<Tessel::FormatArg> ItemsOf(Tessel::Lua::VarArgs values) {
    std::vector<Tessel::FormatArg> items;
    if (values.count == 0 || lua_isnil(values.L, values.first)) return items;
    if (!lua_istable(values.L, values.first)) throw Tessel::ArgumentError("ArrayDebug takes a table of values");
    const lua_Integer n = luaL_len(values.L, values.first);
    for (lua_Integer k = 1; k <= n; ++k) {
        // A raw read, so __index is not consulted; a nil inside the length becomes an empty
        // argument and keeps its place.
        lua_rawgeti(values.L, values.first, k);
        items.push_back(FormatArgAt(values.L, -1));
        lua_pop(values.L, 1);
    }
    return items;
}

}  // namespace

void DescribeVLogger(Tessel::TypeRegistry& types) {
    using Tessel::Lua::VarArgs;
    types.Class<VLogger>("Vesk.VeskEngine.Base.VLogger")
        .StaticField<&VLogger::MAX_CACHE_QUEUE_NUM>("MAX_CACHE_QUEUE_NUM")
        .Function<&ScriptLevel<&VLogger::Debug>>("Debug")
        .Function<&ScriptLevel<&VLogger::Info>>("Info")
        .Function<&ScriptLevel<&VLogger::Warning>>("Warning")
        .Function<&ScriptLevel<&VLogger::Error>>("Error")
        .Function<&ScriptLevel<&VLogger::Except>>("Except")
        .Function<&ScriptLevel<&VLogger::Critical>>("Critical")
        .Function<&ScriptLevel<&VLogger::SNError>>("SNError")
        .Function<&ScriptLevel<&VLogger::InfoNoStack>>("InfoNoStack")
        .Function<&ScriptLevel<&VLogger::WarningNoStack>>("WarningNoStack")
        .Function<[](bool comparison, VarArgs rest) {
            ScriptMessage m(rest);
            VLogger::Assert(comparison, m.message, m.args);
        }>("Assert")
        .Function<[](bool comparison, VarArgs rest) {
            ScriptMessage m(rest);
            VLogger::Test(comparison, m.message, m.args);
        }>("Test")
        .Function<[](VarArgs values) { VLogger::ArrayDebug(ItemsOf(values)); }>("ArrayDebug")
        .Function<&VLogger::GetShowStackState>("GetShowStackState")
        .Function<&VLogger::SetShowStackState>("SetShowStackState")
        .Function<&VLogger::GetWriteState>("GetWriteState")
        .Function<&VLogger::SetWriteState>("SetWriteState")
        .Function<&VLogger::RegisterLogMsgCallBack>("RegisterLogMsgCallBack")
        .Function<&VLogger::UnRegisterLogMsgCallBack>("UnRegisterLogMsgCallBack")
        .Function<&VLogger::Release>("Release");
}

}  // namespace Vesk::VeskEngine::Base
