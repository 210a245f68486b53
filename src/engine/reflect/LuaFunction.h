/*
 * Carries calls, table access and delegates between native code and Lua. Native code holds a
 * script value through a LuaRef, pushes it onto the machine's main stack and converts what goes in
 * or out through Lua::Stack<T>. The Stack specialisations further down let functions, tables and
 * delegates be arguments and results themselves. A Lua function read as a delegate is wrapped in a
 * target that calls it through Call; a delegate pushed to Lua either gives that function back or
 * becomes a callable that runs CallNative.
 */
#pragma once

#include <string>
#include <string_view>

#include "engine/reflect/LuaStack.h"

namespace Tessel {

/// A Lua function held natively, called with typed arguments: `f.Call<float>(1, "a")`. A script
/// error raises LuaError with the script's message and stack. After its machine is closed, calling
/// it raises LuaError. Main thread only.
class LuaFunction {
public:
    LuaFunction() = default;
    explicit LuaFunction(LuaRef ref) : _ref(std::move(ref)) {}

    bool valid() const { return _ref.valid(); }
    explicit operator bool() const { return valid(); }
    const LuaRef& ref() const { return _ref; }
    bool operator==(const LuaFunction& other) const { return _ref == other._ref; }

    template <class R = void, class... A>
    R Call(const A&... args) const {
        lua_State* L = _ref.Push();
        // The index of the function itself, and later of its result: with base 5 and two
        // arguments, the arguments sit at 6 and 7, the call replaces all three by one result at 5,
        // and settop(4) drops it.
        int base = lua_gettop(L);
        int pushed = Lua::PushAll(L, args...);
        if constexpr (std::is_void_v<R>) {
            ProtectedCall(L, pushed, 0);
        } else {
            ProtectedCall(L, pushed, 1);
            // Declared after the call, since a failed ProtectedCall pops its own values. As a
            // destructor it runs once the return value has been built, and also when the
            // conversion throws.
            struct Pop {
                lua_State* L;
                int base;
                ~Pop() { lua_settop(L, base - 1); }
            } pop{L, base};
            try {
                return Lua::Stack<std::decay_t<R>>::Get(L, -1);
            } catch (const Lua::ArgumentMismatch& e) {
                // The result is still on the stack here because `pop` outlives this handler, so
                // TypeNameAt can name what came back.
                throw LuaError("a Lua function returned " + Lua::TypeNameAt(L, -1) + " where " + e.expected +
                               " was expected");
            }
        }
    }

private:
    LuaRef _ref;
};

/// A Lua table held natively, read and written by key. Main thread only.
class LuaTable {
public:
    LuaTable() = default;
    explicit LuaTable(LuaRef ref) : _ref(std::move(ref)) {}

    bool valid() const { return _ref.valid(); }
    explicit operator bool() const { return valid(); }
    const LuaRef& ref() const { return _ref; }

    /// The raw value under the key, or none when it is nil or not of type T.
    template <class T>
    std::optional<T> Get(std::string_view key) const {
        lua_State* L = _ref.Push();
        lua_pushlstring(L, key.data(), key.size());
        // Raw access, so no __index metamethod runs. The value takes the key's place, which leaves
        // two slots to pop: table and value.
        lua_rawget(L, -2);
        std::optional<T> result;
        // Is is asked first so that a wrong type gives none instead of ArgumentMismatch. It can be
        // stricter than Get: the text "5" is none for a float, though Get alone would take it.
        if (!lua_isnil(L, -1) && Lua::Stack<T>::Is(L, -1)) result = Lua::Stack<T>::Get(L, -1);
        lua_pop(L, 2);
        return result;
    }
    template <class T>
    void Set(std::string_view key, const T& value) const {
        lua_State* L = _ref.Push();
        lua_pushlstring(L, key.data(), key.size());
        Lua::Stack<T>::Push(L, value);
        // Takes the key and the value off the stack and leaves the table, hence the single pop
        // below. A value that pushes nil, such as an empty optional, removes the key.
        lua_rawset(L, -3);
        lua_pop(L, 1);
    }
    /// The function under the key, or an empty LuaFunction.
    LuaFunction GetFunction(std::string_view key) const;
    LuaTable GetTable(std::string_view key) const;

private:
    LuaRef _ref;
};

namespace Lua {

template <>
struct Stack<LuaFunction> {
    // Nil and a missing argument count as a function, so a script may leave a callback out; Get
    // then gives an empty one.
    static bool Is(lua_State* L, int i) { return lua_isnoneornil(L, i) || lua_isfunction(L, i); }
    static LuaFunction Get(lua_State* L, int i) {
        if (lua_isnoneornil(L, i)) return {};
        if (!lua_isfunction(L, i)) throw ArgumentMismatch(i, "function");
        return LuaFunction(LuaRef(L, i));
    }
    static void Push(lua_State* L, const LuaFunction& v) { Stack<LuaRef>::Push(L, v.ref()); }
};

template <>
struct Stack<LuaTable> {
    static bool Is(lua_State* L, int i) { return lua_isnoneornil(L, i) || lua_istable(L, i); }
    static LuaTable Get(lua_State* L, int i) {
        if (lua_isnoneornil(L, i)) return {};
        if (!lua_istable(L, i)) throw ArgumentMismatch(i, "table");
        return LuaTable(LuaRef(L, i));
    }
    static void Push(lua_State* L, const LuaTable& v) { Stack<LuaRef>::Push(L, v.ref()); }
};

/// A delegate that calls a Lua function. Two that wrap the same function are equal.
template <class R, class... A>
class LuaDelegateTarget final : public Delegate<R(A...)>::Target {
public:
    explicit LuaDelegateTarget(LuaFunction function) : _function(std::move(function)) {}
    R Invoke(A... args) override { return _function.Call<R>(args...); }
    bool Equals(const typename Delegate<R(A...)>::Target& other) const override {
        // The cast tells Lua targets from other kinds. Reading one function twice makes two
        // targets, so equality has to rest on the function held, not on the target's address.
        auto* same = dynamic_cast<const LuaDelegateTarget*>(&other);
        return same && same->_function == _function;
    }
    std::string Describe() const override { return "Lua function"; }
    const LuaFunction& function() const { return _function; }

private:
    LuaFunction _function;
};

/// Pushes a Lua function that calls the native delegate.
void PushNativeCallable(lua_State* L, std::shared_ptr<void> keep, lua_CFunction call);

template <class R, class... A>
struct Stack<Delegate<R(A...)>> {
    using D = Delegate<R(A...)>;
    static bool Is(lua_State* L, int i) { return lua_isnoneornil(L, i) || lua_isfunction(L, i); }
    static D Get(lua_State* L, int i) {
        if (lua_isnoneornil(L, i)) return {};
        if (!lua_isfunction(L, i)) throw ArgumentMismatch(i, "function");
        return D(std::make_shared<LuaDelegateTarget<R, A...>>(Stack<LuaFunction>::Get(L, i)));
    }
    static void Push(lua_State* L, const D& v) {
        if (!v) return lua_pushnil(L);
        // A delegate that came from Lua goes back as its original function, so scripts see the
        // same value again and round trips add no wrapper layers.
        if (auto* lua = dynamic_cast<LuaDelegateTarget<R, A...>*>(v.target().get()))
            return Stack<LuaFunction>::Push(L, lua->function());
        // The copy of the delegate is kept behind a shared_ptr<void>. CallNative casts it back to
        // D, so both must come from this same specialisation.
        PushNativeCallable(L, std::make_shared<D>(v), &CallNative);
    }
    static int CallNative(lua_State* L) {
        auto* keep = static_cast<std::shared_ptr<void>*>(lua_touserdata(L, lua_upvalueindex(1)));
        const D& d = *static_cast<const D*>(keep->get());
        std::string error;
        try {
            // Arguments are stored decayed, so a parameter taken by reference refers to a tuple
            // element that lives until the call is over.
            std::tuple<std::decay_t<A>...> args = GetArgs(L, std::index_sequence_for<A...>{});
            if constexpr (std::is_void_v<R>) {
                std::apply(d, args);
                return 0;
            } else {
                R result = std::apply(d, args);
                Stack<std::decay_t<R>>::Push(L, result);
                return 1;
            }
        } catch (const ArgumentMismatch& e) {
            // Caught ahead of std::exception, its base, whose what() would give only the expected
            // type. Text passed as the second argument where an int belongs reads "bad argument #2
            // to a delegate (integer expected, got string)".
            error = "bad argument #" + std::to_string(e.index) + " to a delegate (" + e.expected + " expected, got " +
                    TypeNameAt(L, e.index) + ")";
        } catch (const std::exception& e) {
            error = e.what();
        }
        // C++ exceptions end above and go on as a Lua error, whose value is this message;
        // lua_error does not return.
        lua_pushlstring(L, error.data(), error.size());
        return lua_error(L);
    }
    template <std::size_t... I>
    static std::tuple<std::decay_t<A>...> GetArgs([[maybe_unused]] lua_State* L, std::index_sequence<I...>) {
        // Lua counts arguments from 1, so I = 0 reads index 1. The braces fix left-to-right
        // evaluation, so the first bad argument is the one reported. Extra arguments are ignored.
        return std::tuple<std::decay_t<A>...>{Stack<std::decay_t<A>>::Get(L, static_cast<int>(I) + 1)...};
    }
};

}  // namespace Lua
}  // namespace Tessel
