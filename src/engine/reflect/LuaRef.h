#pragma once

#include <memory>
#include <string>

#include "engine/foundation/Error.h"

struct lua_State;

namespace Tessel {

/// An error raised by a script, with the script's message and call stack.
class LuaError : public Error {
public:
    using Error::Error;
};

/// Stands for one script machine while it is open; closing the machine clears `state`, so that
/// whatever still refers to one of its values can tell.
struct MachineToken {
    lua_State* state = nullptr;
};

/// A Lua value held from native code. It may outlive its machine: after the machine is closed it
/// holds nothing and using it raises LuaError. Main thread only.
class LuaRef {
public:
    LuaRef() = default;
    /// Refers to the value at `index` of the stack of `L`.
    LuaRef(lua_State* L, int index);
    LuaRef(const LuaRef& other);
    LuaRef(LuaRef&& other) noexcept;
    LuaRef& operator=(LuaRef other) noexcept;
    ~LuaRef();

    /// Holds a value of a machine that is still open.
    bool valid() const;
    explicit operator bool() const { return valid(); }
    /// Pushes the value onto the machine's main stack and returns that state; raises LuaError when
    /// the machine has been closed.
    lua_State* Push() const;
    /// Same machine, and the two values are raw-equal.
    bool operator==(const LuaRef& other) const;

private:
    std::shared_ptr<MachineToken> _machine;
    int _ref = -2;  // LUA_NOREF
};

/// Calls the function below its `args` arguments in protected mode with the traceback handler; on
/// an error pops what it pushed and raises LuaError.
void ProtectedCall(lua_State* L, int args, int results);

}  // namespace Tessel
