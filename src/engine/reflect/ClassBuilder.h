#pragma once

// Describing a class, once, beside its code:
//
//     types.Class<SCV>("MMO.SC.SCV")
//         .Property<&SCV::pos, &SCV::set_pos>("pos")
//         .Field<&SCV::forceLoad>("forceLoad")
//         .Method<&SCV::BindCollider>("BindCollider");
//
// Each member's Lua thunk is instantiated here from its pointer and works straight on the stack.
// A method may also be a function whose first parameter is the object (`+[](SCV& self, int n) {}`),
// which is how an overload with fewer arguments stands for a default argument. Registering two
// members under one name makes an overload set, tried in order.

#include <array>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/reflect/FieldCodec.h"
#include "engine/reflect/LuaFunction.h"
#include "engine/reflect/LuaStack.h"
#include "engine/reflect/TypeRegistry.h"

namespace Tessel {

/// Whether a member or class is published to Lua; unpublished ones still serve templates, copies
/// and messages.
enum class Publish : std::uint8_t { Yes, No };

namespace Lua {

/// Arguments past the described ones, for members that take any number (formats and their values).
struct VarArgs {
    lua_State* L = nullptr;
    int first = 0, count = 0;
};

// Function traits ----------------------------------------------------------------------------------------
template <class F>
struct FunctionTraits;
template <class R, class... A>
struct FunctionTraits<R (*)(A...)> {
    using Result = R;
    using Args = std::tuple<A...>;
    using Self = void;
    static constexpr bool member = false;
};
template <class R, class... A>
struct FunctionTraits<R (*)(A...) noexcept> : FunctionTraits<R (*)(A...)> {};
template <class R, class C, class... A>
struct FunctionTraits<R (C::*)(A...)> {
    using Result = R;
    using Args = std::tuple<A...>;
    using Self = C;
    static constexpr bool member = true;
};
template <class R, class C, class... A>
struct FunctionTraits<R (C::*)(A...) const> : FunctionTraits<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct FunctionTraits<R (C::*)(A...) noexcept> : FunctionTraits<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct FunctionTraits<R (C::*)(A...) const noexcept> : FunctionTraits<R (C::*)(A...)> {};
/// A lambda without captures, used directly as a template argument: a class-wide function.
template <class F>
    requires std::is_class_v<F>
struct FunctionTraits<F> {
    using Result = typename FunctionTraits<decltype(&F::operator())>::Result;
    using Args = typename FunctionTraits<decltype(&F::operator())>::Args;
    using Self = void;
    static constexpr bool member = false;
};

// Parameters ------------------------------------------------------------------------------------------------
template <class T>
inline constexpr bool IsOutType = std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_same_v<T, std::string> ||
                                  std::is_same_v<T, Bytes> || IsValueClass<T>;
template <class T>
inline constexpr bool IsOutType<std::vector<T>> = true;
/// Any Lua value, for members whose output can be of any type.
template <>
inline constexpr bool IsOutType<LuaRef> = true;
template <class T>
inline constexpr bool IsOptional = false;
template <class T>
inline constexpr bool IsOptional<std::optional<T>> = true;
/// The type an optional holds, or the type itself.
template <class T>
struct OptionalOf {
    using Type = T;
};
template <class T>
struct OptionalOf<std::optional<T>> {
    using Type = T;
};
template <class T>
using OptionalOr = typename OptionalOf<T>::Type;

/// How one parameter of a described member is taken from the stack.
template <class P>
struct Param {
    using D = std::remove_cvref_t<P>;
    static constexpr bool isState = std::is_same_v<D, lua_State*>;
    static constexpr bool isVarArgs = std::is_same_v<D, VarArgs>;
    static constexpr bool isOut =
        std::is_lvalue_reference_v<P> && !std::is_const_v<std::remove_reference_t<P>> && IsOutType<D>;
    // An object passed by reference or a value class: held as a pointer into the stack's value.
    static constexpr bool isObject = !isOut && DescribedClass<D> && !std::is_pointer_v<D> && !requires {
        typename D::element_type;
    } && std::is_class_v<D> && (std::is_base_of_v<Object, D> || IsValueClass<D> || std::is_reference_v<P>);
    static constexpr int slots = (isState || isOut) ? 0 : 1;
    static constexpr bool optional = IsOptional<D>;

    using Holder = std::conditional_t<isObject, D*, D>;

    static Holder Get(lua_State* L, int i) {
        if constexpr (isState)
            return L;
        else if constexpr (isVarArgs)
            return VarArgs{L, i, std::max(0, lua_gettop(L) - i + 1)};
        else if constexpr (isOut)
            return D{};
        else if constexpr (isObject && IsValueClass<D>)
            return ValueAt<D>(L, i);
        else if constexpr (isObject)
            return static_cast<D*>(ObjectAt(L, i, ClassOf<D>(), false));
        else
            return Stack<D>::Get(L, i);
    }
    static bool Is(lua_State* L, int i) {
        if constexpr (isState || isOut || isVarArgs)
            return true;
        else if constexpr (isObject) {
            if constexpr (IsValueClass<D>) {  // a value of exactly the class: the usual operand of an operator
                auto* v = static_cast<Handle*>(BlockAt(L, i, ValueOffset + sizeof(D)));
                if (v && v->magic == HandleMagic && v->type == &ClassOf<D>()) return true;
            }
            Handle* h = HandleAt(L, i);
            return h && h->type->IsA(ClassOf<D>());
        } else
            return Stack<D>::Is(L, i);
    }
    /// The numbers this parameter takes only by their value: a float for an integral parameter, an
    /// integer for a floating one, any number for a parameter of any type. Overloads prefer the
    /// parameter of a number's own subtype.
    static int OtherSubtype(lua_State* L, int i) {
        using N = OptionalOr<D>;
        constexpr bool fromStack = !(isState || isOut || isObject);
        if constexpr (isVarArgs) {
            int numbers = 0;
            for (int top = lua_gettop(L); i <= top; ++i) numbers += lua_type(L, i) == LUA_TNUMBER ? 1 : 0;
            return numbers;
        } else if constexpr (fromStack && ((std::is_integral_v<N> && !std::is_same_v<N, bool>) || std::is_enum_v<N>)) {
            return lua_type(L, i) == LUA_TNUMBER && !lua_isinteger(L, i) ? 1 : 0;
        } else if constexpr (fromStack && std::is_floating_point_v<N>) {
            return lua_isinteger(L, i) ? 1 : 0;
        } else if constexpr (fromStack && (std::is_same_v<N, LuaRef> || std::is_same_v<N, Variant>)) {
            return lua_type(L, i) == LUA_TNUMBER ? 1 : 0;
        } else {
            return 0;
        }
    }
    static decltype(auto) Pass(Holder& h) {
        if constexpr (isObject)
            return static_cast<P>(*h);
        else if constexpr (std::is_rvalue_reference_v<P>)
            return std::move(h);
        else
            return static_cast<std::conditional_t<std::is_reference_v<P>, P, Holder&>>(h);
    }
};

/// The first parameter of a method that is a function: the object it is called on, taken from the
/// stack as any object argument is and never an output, even as a value class by reference (which
/// is how a method changes the value it is called on).
template <class P>
struct SelfParam {};
template <class P>
struct Param<SelfParam<P>> : Param<const std::remove_reference_t<P>&> {
    using Base = Param<const std::remove_reference_t<P>&>;
    static_assert(Base::isObject, "a method's first parameter is the object it is called on");
    static decltype(auto) Pass(typename Base::Holder& h) { return static_cast<P>(*h); }
};

/// The parameters of method F as the stack holds them: for a function, the first is the object.
template <class Args, bool Member>
struct MethodArgsOf {
    using Type = Args;
};
template <class P, class... A>
struct MethodArgsOf<std::tuple<P, A...>, false> {
    using Type = std::tuple<std::conditional_t<std::is_lvalue_reference_v<P>, SelfParam<P>, P>, A...>;
};
template <auto F>
using MethodArgs =
    typename MethodArgsOf<typename FunctionTraits<decltype(F)>::Args, FunctionTraits<decltype(F)>::member>::Type;

template <class Tuple>
struct ParamList;
template <class... A>
struct ParamList<std::tuple<A...>> {
    static constexpr int count = sizeof...(A);
    static constexpr int slots = (Param<A>::slots + ... + 0);
    static constexpr int outs = ((Param<A>::isOut ? 1 : 0) + ... + 0);
    static constexpr bool varargs = (Param<A>::isVarArgs || ...);
    static constexpr int optionalTail = [] {
        constexpr std::array<bool, sizeof...(A) + 1> opt{Param<A>::optional..., false};
        int n = 0;
        for (int i = static_cast<int>(sizeof...(A)) - 1; i >= 0 && opt[static_cast<std::size_t>(i)]; --i) ++n;
        return n;
    }();
    /// The stack position of each parameter, the first at `first`.
    static constexpr std::array<int, sizeof...(A) + 1> Positions(int first) {
        std::array<int, sizeof...(A) + 1> pos{};
        constexpr std::array<int, sizeof...(A) + 1> slot{Param<A>::slots..., 0};
        int at = first;
        for (std::size_t i = 0; i < sizeof...(A); ++i) {
            pos[i] = at;
            at += slot[i];
        }
        return pos;
    }
    using Holders = std::tuple<typename Param<A>::Holder...>;

    template <int First, std::size_t... I>
    static Holders Get([[maybe_unused]] lua_State* L, std::index_sequence<I...>) {
        [[maybe_unused]] constexpr auto pos = Positions(First);
        return Holders{Param<A>::Get(L, pos[I])...};  // braces: in order, so the first bad argument is named
    }
    /// The least and the most stack slots Fit<First> accepts.
    static constexpr int MinTop(int first) { return first - 1 + slots - optionalTail; }
    static constexpr int MaxTop(int first) { return varargs ? std::numeric_limits<int>::max() : first - 1 + slots; }
    /// How well the arguments from `First` on fit: 0 not at all, 1 exactly, and one more for each
    /// number that its parameter takes only by its value (OtherSubtype).
    template <int First>
    static int Fit(lua_State* L) {
        int given = lua_gettop(L) - First + 1;
        if (!varargs && (given > slots || given < slots - optionalTail)) return 0;
        constexpr auto pos = Positions(First);
        return FitEach(L, pos, std::index_sequence_for<A...>{});
    }
    template <std::size_t... I>
    static int FitEach([[maybe_unused]] lua_State* L, [[maybe_unused]] const std::array<int, sizeof...(A) + 1>& pos,
                       std::index_sequence<I...>) {
        if (!(Param<A>::Is(L, pos[I]) && ...)) return 0;
        return 1 + (Param<A>::OtherSubtype(L, pos[I]) + ... + 0);
    }
    template <std::size_t... I>
    static int PushOuts([[maybe_unused]] lua_State* L, [[maybe_unused]] Holders& h, std::index_sequence<I...>) {
        int n = 0;
        (
            [&] {
                if constexpr (Param<A>::isOut) {
                    Stack<typename Param<A>::D>::Push(L, std::get<I>(h));
                    ++n;
                }
            }(),
            ...);
        return n;
    }
};

/// Pushes a member's result: objects by their one Lua value, everything else by its Stack.
template <class R>
void PushResult(lua_State* L, R&& r) {
    using D = std::remove_cvref_t<R>;
    if constexpr (std::is_lvalue_reference_v<R> && std::is_base_of_v<Object, D>)
        PushPointer(L, &r);
    else if constexpr (std::is_pointer_v<D> && std::is_base_of_v<Object, std::remove_pointer_t<D>>)
        PushPointer(L, r);
    else
        Stack<D>::Push(L, r);
}

// Errors ---------------------------------------------------------------------------------------------------------
/// Raises the Lua error for a wrong argument to the member whose info is the closure's first
/// upvalue; `selfAt` is the stack index of the object (0 when there is none).
[[noreturn, gnu::cold]] void RaiseArgumentError(lua_State* L, const ArgumentMismatch& e, int selfAt);
/// Raises the Lua error for what that member threw.
[[noreturn, gnu::cold]] void RaiseMemberError(lua_State* L, const char* what);

/// Runs `body`, turning what it raises into a Lua error that names the member. The way through
/// makes nothing: every call of a member passes here.
template <class Body>
[[gnu::always_inline]] inline int Guard(lua_State* L, int selfAt, Body&& body) {
    try {
        return body();
    } catch (const ArgumentMismatch& e) {
        RaiseArgumentError(L, e, selfAt);
    } catch (const std::exception& e) {
        RaiseMemberError(L, e.what());
    }
}

// Signatures: a member's form as scripts see it ----------------------------------------------------------------
template <class T>
struct TypeName;

/// The script-side name of a parameter or result type.
template <class P>
std::string NameOf() {
    return TypeName<std::remove_cvref_t<P>>::Get();
}

template <class T>
struct TypeName {
    static std::string Get() {
        if constexpr (std::is_void_v<T>)
            return "nil";
        else if constexpr (std::is_same_v<T, bool>)
            return "boolean";
        else if constexpr (std::is_enum_v<T>) {
            std::string name = TypeRegistry::Instance().NameOf(typeid(T));
            return name == "any" ? "integer" : name;
        } else if constexpr (std::is_integral_v<T>)
            return "integer";
        else if constexpr (std::is_floating_point_v<T>)
            return "number";
        else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view> ||
                           std::is_same_v<T, const char*> || std::is_same_v<T, Bytes>)
            return "string";
        else if constexpr (std::is_same_v<T, VarArgs>)
            return "...";
        else if constexpr (std::is_same_v<T, LuaFunction>)
            return "function";
        else if constexpr (std::is_same_v<T, LuaTable>)
            return "table";
        else if constexpr (std::is_same_v<T, LuaRef> || std::is_same_v<T, Variant>)
            return "any";
        else if constexpr (std::is_pointer_v<T>)
            return NameOf<std::remove_pointer_t<T>>();
        else
            return TypeRegistry::Instance().NameOf(typeid(T));
    }
};
template <>
struct TypeName<Bytes> {
    static std::string Get() { return "string"; }
};
template <class T>
struct TypeName<std::optional<T>> {
    static std::string Get() { return NameOf<T>() + "?"; }
};
template <class T>
struct TypeName<std::vector<T>> {
    static std::string Get() { return "{" + NameOf<T>() + "}"; }
};
template <class T, std::size_t N>
struct TypeName<std::array<T, N>> {
    static std::string Get() { return "{" + NameOf<T>() + "}"; }
};
template <class T>
struct TypeName<Ref<T>> {
    static std::string Get() { return NameOf<T>(); }
};
template <class T>
struct TypeName<std::shared_ptr<T>> {
    static std::string Get() { return NameOf<T>(); }
};
template <class S>
struct TypeName<Delegate<S>> {
    static std::string Get() { return "function"; }
};

inline std::string JoinNames(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& name : names) out += (out.empty() ? "" : ", ") + name;
    return out;
}

/// "(parameters) -> results" of a call whose arguments are `Args` from `Skip` on; outputs come after the result.
template <class R, class Args, std::size_t Skip = 0>
std::string CallSignature() {
    std::vector<std::string> params, results;
    if constexpr (!std::is_void_v<R>) results.push_back(NameOf<R>());
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (
            [&] {
                using P = std::tuple_element_t<I, Args>;
                if constexpr (I < Skip || Param<P>::isState)
                    return;
                else if constexpr (Param<P>::isOut)
                    results.push_back(NameOf<P>());
                else
                    params.push_back(NameOf<P>());
            }(),
            ...);
    }(std::make_index_sequence<std::tuple_size_v<Args>>{});
    std::string out = "(" + JoinNames(params) + ")";
    if (!results.empty()) out += " -> " + JoinNames(results);
    return out;
}

// The described classes a member needs ----------------------------------------------------------------------
template <class T>
struct ClassesOf;

/// Appends the classes that a parameter or result of type P crosses as.
template <class P>
void AddClassesOf(std::vector<std::type_index>& out) {
    ClassesOf<std::remove_cvref_t<P>>::Add(out);
}

template <class T>
struct ClassesOf {
    static void Add([[maybe_unused]] std::vector<std::type_index>& out) {
        if constexpr (std::is_void_v<T> || std::is_arithmetic_v<T> || std::is_enum_v<T> || IsConvertedClass<T> ||
                      std::is_same_v<T, VarArgs> || std::is_same_v<T, lua_State*> || std::is_same_v<T, const char*>)
            return;
        else if constexpr (std::is_pointer_v<T>)
            AddClassesOf<std::remove_pointer_t<T>>(out);
        else if constexpr (std::is_base_of_v<Object, T> || requires { Stack<T>::describedClass; })
            out.emplace_back(typeid(T));
    }
};
template <class T>
struct ClassesOf<std::optional<T>> {
    static void Add(std::vector<std::type_index>& out) { AddClassesOf<T>(out); }
};
template <class T>
struct ClassesOf<std::vector<T>> {
    static void Add(std::vector<std::type_index>& out) { AddClassesOf<T>(out); }
};
template <class T, std::size_t N>
struct ClassesOf<std::array<T, N>> {
    static void Add(std::vector<std::type_index>& out) { AddClassesOf<T>(out); }
};
template <class T>
struct ClassesOf<Ref<T>> {
    static void Add(std::vector<std::type_index>& out) { AddClassesOf<T>(out); }
};
template <class T>
struct ClassesOf<std::shared_ptr<T>> {
    static void Add(std::vector<std::type_index>& out) { AddClassesOf<T>(out); }
};
template <class R, class... A>
struct ClassesOf<Delegate<R(A...)>> {
    static void Add(std::vector<std::type_index>& out) {
        AddClassesOf<R>(out);
        (AddClassesOf<A>(out), ...);
    }
};

template <class R, class Args>
void CallClasses(std::vector<std::type_index>& out) {
    AddClassesOf<R>(out);
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (AddClassesOf<std::tuple_element_t<I, Args>>(out), ...);
    }(std::make_index_sequence<std::tuple_size_v<Args>>{});
}
template <class V>
void ValueClasses(std::vector<std::type_index>& out) {
    AddClassesOf<V>(out);
}

// Thunks ---------------------------------------------------------------------------------------------------------
template <class Args, class Holders, class Fn, std::size_t... I>
decltype(auto) CallWith(Holders& held, Fn&& fn, std::index_sequence<I...>) {
    return fn(Param<std::tuple_element_t<I, Args>>::Pass(std::get<I>(held))...);
}

/// Calls `fn` with the arguments from stack index `First` on and pushes its result and outputs.
template <class R, class Args, int First, class Fn>
int Invoke(lua_State* L, Fn&& fn) {
    using List = ParamList<Args>;
    auto held = List::template Get<First>(L, std::make_index_sequence<List::count>{});
    if constexpr (std::is_void_v<R>) {
        CallWith<Args>(held, fn, std::make_index_sequence<List::count>{});
        return List::PushOuts(L, held, std::make_index_sequence<List::count>{});
    } else {
        decltype(auto) result = CallWith<Args>(held, fn, std::make_index_sequence<List::count>{});
        PushResult<decltype(result)>(L, static_cast<decltype(result)&&>(result));
        return 1 + List::PushOuts(L, held, std::make_index_sequence<List::count>{});
    }
}

/// A method of class T: a member function, or a function whose first parameter is the object.
template <auto F, class T>
int MethodThunk(lua_State* L) {
    using Traits = FunctionTraits<decltype(F)>;
    return Guard(L, 1, [L]() -> int {
        if constexpr (Traits::member) {
            auto* self = SelfAt<T>(L);
            return Invoke<typename Traits::Result, typename Traits::Args, 2>(L, [self](auto&&... a) -> decltype(auto) {
                return std::invoke(F, self, static_cast<decltype(a)&&>(a)...);
            });
        } else {
            return Invoke<typename Traits::Result, MethodArgs<F>, 1>(
                L, [](auto&&... a) -> decltype(auto) { return F(static_cast<decltype(a)&&>(a)...); });
        }
    });
}

/// A class-wide function; `First` is 1, or 2 where the class table comes first (a constructor call).
template <auto F, int First = 1>
int FunctionThunk(lua_State* L) {
    using Traits = FunctionTraits<decltype(F)>;
    return Guard(L, 0, [L]() -> int {
        return Invoke<typename Traits::Result, typename Traits::Args, First>(
            L, [](auto&&... a) -> decltype(auto) { return F(static_cast<decltype(a)&&>(a)...); });
    });
}

template <class T, class... A>
int ConstructThunk(lua_State* L) {
    return Guard(L, 0, [L]() -> int {
        return Invoke<void, std::tuple<A...>, 2>(
                   L,
                   [L](auto&&... a) {
                       const ClassInfo& cls = ClassOf<T>();
                       if constexpr (std::is_base_of_v<Object, T>) {
                           PushPointer(L, Object::New<T>(static_cast<decltype(a)&&>(a)...));
                       } else if constexpr (IsValueClass<T>) {
                           if constexpr (std::is_nothrow_constructible_v<T, decltype(a)...>) {
                               new (PushValueStorage(L, cls)) T(static_cast<decltype(a)&&>(a)...);
                           } else {
                               T value(static_cast<decltype(a)&&>(a)...);  // a throw leaves nothing half made
                               new (PushValueStorage(L, cls)) T(std::move(value));
                           }
                       } else {
                           auto made = std::make_shared<T>(static_cast<decltype(a)&&>(a)...);
                           PushSharedObject(L, made, made.get(), cls);
                       }
                   }) +
               1;
    });
}

/// Whether the arguments fit member F; `Args` are its parameters as the stack holds them.
template <auto F, class T, int First, class Args = typename FunctionTraits<decltype(F)>::Args>
int MatchThunk(lua_State* L) {
    using Traits = FunctionTraits<decltype(F)>;
    try {
        if constexpr (Traits::member) {
            Handle* h = HandleAt(L, 1);
            if (!h || !h->type->IsA(ClassOf<T>())) return 0;
            return ParamList<Args>::template Fit<First + 1>(L);
        } else {
            return ParamList<Args>::template Fit<First>(L);
        }
    } catch (const std::exception&) {
        return 0;
    }
}

template <class T, class... A>
int ConstructMatchThunk(lua_State* L) {
    try {
        return ParamList<std::tuple<A...>>::template Fit<2>(L);
    } catch (const std::exception&) {
        return 0;
    }
}

/// Property getters and setters: self (when T is not void) at 1; a setter's value at 3. The "On"
/// forms are given self, found already.
template <auto G, class T>
int GetOn(lua_State* L, T* self) {
    using Traits = FunctionTraits<decltype(G)>;
    if constexpr (Traits::member) {
        PushResult<typename Traits::Result>(L, std::invoke(G, self));
    } else {
        using P = std::tuple_element_t<0, typename Traits::Args>;
        PushResult<typename Traits::Result>(L, G(static_cast<P>(*self)));
    }
    return 1;
}

template <auto G, class T>
int GetterThunk(lua_State* L) {
    using Traits = FunctionTraits<decltype(G)>;
    return Guard(L, std::is_void_v<T> ? 0 : 1, [L]() -> int {
        if constexpr (std::is_void_v<T>) {
            PushResult<typename Traits::Result>(L, G());
            return 1;
        } else {
            return GetOn<G, T>(L, SelfAt<T>(L));
        }
    });
}

template <auto G, class T>
int GetterOnThunk(lua_State* L, void* self) {
    return Guard(L, 1, [L, self]() -> int { return GetOn<G, T>(L, static_cast<T*>(self)); });
}

template <auto S, class T>
int SetOn(lua_State* L, T* self) {
    using Traits = FunctionTraits<decltype(S)>;
    using Args = typename Traits::Args;
    if constexpr (Traits::member) {
        using V = Param<std::tuple_element_t<0, Args>>;
        auto value = V::Get(L, 3);
        std::invoke(S, self, V::Pass(value));
    } else {
        using V = Param<std::tuple_element_t<1, Args>>;
        using P = std::tuple_element_t<0, Args>;
        auto value = V::Get(L, 3);
        S(static_cast<P>(*self), V::Pass(value));
    }
    return 0;
}

template <auto S, class T>
int SetterThunk(lua_State* L) {
    using Traits = FunctionTraits<decltype(S)>;
    using Args = typename Traits::Args;
    return Guard(L, std::is_void_v<T> ? 0 : 1, [L]() -> int {
        if constexpr (std::is_void_v<T>) {
            using V = Param<std::tuple_element_t<0, Args>>;
            auto value = V::Get(L, 3);
            S(V::Pass(value));
            return 0;
        } else {
            return SetOn<S, T>(L, SelfAt<T>(L));
        }
    });
}

template <auto S, class T>
int SetterOnThunk(lua_State* L, void* self) {
    return Guard(L, 1, [L, self]() -> int { return SetOn<S, T>(L, static_cast<T*>(self)); });
}

// Container fields reach scripts as live views ---------------------------------------------------------------
template <class C>
inline constexpr bool IsContainer = false;
template <class E>
inline constexpr bool IsContainer<std::vector<E>> = !std::is_same_v<E, std::uint8_t>;
template <class E, std::size_t N>
inline constexpr bool IsContainer<std::array<E, N>> = true;

struct ArrayOps {
    lua_Integer (*size)(void* container);
    void (*push)(lua_State* L, void* container, lua_Integer index);    // index from 0, in range
    void (*assign)(lua_State* L, void* container, lua_Integer index);  // the value at 3; may append
};
template <class C>
struct ArrayOpsOf {
    using E = typename C::value_type;
    static lua_Integer Size(void* c) { return static_cast<lua_Integer>(static_cast<C*>(c)->size()); }
    static void Push(lua_State* L, void* c, lua_Integer i) {
        PushResult<E&>(L, (*static_cast<C*>(c))[static_cast<std::size_t>(i)]);
    }
    static void Assign(lua_State* L, void* c, lua_Integer i) {
        auto& container = *static_cast<C*>(c);
        E value = Stack<E>::Get(L, 3);
        if constexpr (requires { container.push_back(value); }) {
            if (static_cast<std::size_t>(i) == container.size()) return container.push_back(std::move(value));
        }
        container[static_cast<std::size_t>(i)] = std::move(value);
    }
    static constexpr ArrayOps ops{&Size, &Push, &Assign};
};
/// Pushes a live view of `container`; `ownerAt` is the stack index of the userdata that owns it
/// (kept alive by the view), or 0 for a class-wide container.
void PushArrayView(lua_State* L, int ownerAt, void* container, const ArrayOps& ops);

template <class V>
void PushFieldValue(lua_State* L, int ownerAt, V& value) {
    if constexpr (IsContainer<V>)
        PushArrayView(L, ownerAt, &value, ArrayOpsOf<V>::ops);
    else
        PushResult<V&>(L, value);
}

template <auto M, class T>
int FieldGetOnThunk(lua_State* L, void* self) {
    return Guard(L, 1, [L, self]() -> int {
        PushFieldValue(L, 1, static_cast<T*>(self)->*M);
        return 1;
    });
}
template <auto M, class T>
int FieldGetThunk(lua_State* L) {
    return Guard(L, 1, [L]() -> int {
        PushFieldValue(L, 1, SelfAt<T>(L)->*M);
        return 1;
    });
}
template <auto M, class T>
int FieldSetOn(lua_State* L, T* self) {
    using V = std::remove_cvref_t<decltype(self->*M)>;
    auto value = Param<V>::Get(L, 3);
    self->*M = Param<V>::Pass(value);
    return 0;
}
template <auto M, class T>
int FieldSetOnThunk(lua_State* L, void* self) {
    return Guard(L, 1, [L, self]() -> int { return FieldSetOn<M, T>(L, static_cast<T*>(self)); });
}
template <auto M, class T>
int FieldSetThunk(lua_State* L) {
    return Guard(L, 1, [L]() -> int { return FieldSetOn<M, T>(L, SelfAt<T>(L)); });
}
template <auto P>
int StaticFieldGetThunk(lua_State* L) {
    return Guard(L, 0, [L]() -> int {
        PushFieldValue(L, 0, *P);
        return 1;
    });
}
template <auto P>
int StaticFieldSetThunk(lua_State* L) {
    return Guard(L, 0, [L]() -> int {
        using V = std::remove_cvref_t<decltype(*P)>;
        auto value = Param<V>::Get(L, 3);
        *P = Param<V>::Pass(value);
        return 0;
    });
}

// Messages by name ------------------------------------------------------------------------------------------
template <class P>
inline constexpr bool IsMessageArgument =
    std::is_same_v<std::remove_cvref_t<P>, std::string> || std::is_same_v<std::remove_cvref_t<P>, std::string_view> ||
    (std::is_arithmetic_v<std::remove_cvref_t<P>> && !std::is_reference_v<P>);

template <auto F, class T>
bool MessageCall(void* self, const Variant* argument) {
    using Traits = FunctionTraits<decltype(F)>;
    using Args = typename Traits::Args;
    T* object = static_cast<T*>(self);
    if constexpr (std::tuple_size_v<Args> == 0) {
        std::invoke(F, object);
        return true;
    } else {
        using P = std::remove_cvref_t<std::tuple_element_t<0, Args>>;
        if (!argument) return false;
        if constexpr (std::is_same_v<P, bool>)
            std::invoke(F, object, argument->AsBool());
        else if constexpr (std::is_arithmetic_v<P>)
            std::invoke(F, object, static_cast<P>(argument->AsFloat()));
        else
            std::invoke(F, object, P(argument->AsString()));
        return true;
    }
}

}  // namespace Lua

/// Fills a ClassInfo. Made by TypeRegistry::Class<T>(); see the top of this file.
template <class T>
class ClassBuilder {
public:
    explicit ClassBuilder(ClassInfo& info) : _info(info) {}

    ClassInfo& info() { return _info; }

    /// Not published to Lua; the class still serves templates, copies, messages and lookups by name.
    ClassBuilder& Hidden() {
        _info._published = false;
        return *this;
    }

    /// Names the described base class; it must have been described first.
    template <class B>
    ClassBuilder& Base() {
        static_assert(std::is_base_of_v<B, T>);
        const ClassInfo* base = TypeRegistry::Instance().Find<B>();
        if (!base) throw Error("the base of " + _info.fullName() + " is not described yet");
        _info._base = base;
        _info.toBase = [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); };
        return *this;
    }

    /// Names a further described class that T implements beside its base (an interface), so that
    /// an object of T is taken where that class is asked for.
    template <class I>
    ClassBuilder& Interface() {
        static_assert(std::is_base_of_v<I, T>);
        const ClassInfo* info = TypeRegistry::Instance().Find<I>();
        if (!info)
            throw Error("the interface " + std::string(typeid(I).name()) + " of " + _info.fullName() +
                        " is not described yet");
        _info._interfaces.push_back({info, [](void* p) -> void* { return static_cast<I*>(static_cast<T*>(p)); }});
        return *this;
    }

    template <class... A>
    ClassBuilder& Constructor(Publish publish = Publish::Yes) {
        MemberInfo& m = Add("__call", MemberKind::Constructor, publish);
        m.call = &Lua::ConstructThunk<T, A...>;
        m.matches = &Lua::ConstructMatchThunk<T, A...>;
        m.arity = Lua::ParamList<std::tuple<A...>>::slots;
        m.signature = &Lua::CallSignature<T, std::tuple<A...>>;
        m.classes = &Lua::CallClasses<void, std::tuple<A...>>;
        m.minTop = Lua::ParamList<std::tuple<A...>>::MinTop(2);
        m.maxTop = Lua::ParamList<std::tuple<A...>>::MaxTop(2);
        return *this;
    }

    /// A constructor that is a function: what calling the class in Lua makes with these arguments.
    template <auto F>
    ClassBuilder& Factory(Publish publish = Publish::Yes) {
        using Traits = Lua::FunctionTraits<decltype(F)>;
        MemberInfo& m = Add("__call", MemberKind::Constructor, publish);
        m.call = &Lua::FunctionThunk<F, 2>;
        m.matches = &Lua::MatchThunk<F, T, 2>;
        m.arity = Lua::ParamList<typename Traits::Args>::slots;
        m.signature = &Lua::CallSignature<typename Traits::Result, typename Traits::Args>;
        m.classes = &Lua::CallClasses<typename Traits::Result, typename Traits::Args>;
        m.minTop = Lua::ParamList<typename Traits::Args>::MinTop(2);
        m.maxTop = Lua::ParamList<typename Traits::Args>::MaxTop(2);
        return *this;
    }

    /// A method: a member function of T, or a function whose first parameter is the object.
    template <auto F>
    ClassBuilder& Method(std::string name, Publish publish = Publish::Yes) {
        using Traits = Lua::FunctionTraits<decltype(F)>;
        using StackArgs = Lua::MethodArgs<F>;
        MemberInfo& m = Add(std::move(name), MemberKind::Method, publish);
        m.call = &Lua::MethodThunk<F, T>;
        m.matches = &Lua::MatchThunk<F, T, 1, StackArgs>;
        m.arity = Lua::ParamList<StackArgs>::slots - (Traits::member ? 0 : 1);
        m.signature = &Lua::CallSignature < typename Traits::Result, StackArgs, Traits::member ? 0 : 1 > ;
        m.classes = &Lua::CallClasses<typename Traits::Result, typename Traits::Args>;
        m.minTop = Lua::ParamList<StackArgs>::MinTop(Traits::member ? 2 : 1);
        m.maxTop = Lua::ParamList<StackArgs>::MaxTop(Traits::member ? 2 : 1);
        if constexpr (Traits::member) {
            using Args = typename Traits::Args;
            if constexpr (std::tuple_size_v<Args> == 0) {
                m.message = &Lua::MessageCall<F, T>;
            } else if constexpr (std::tuple_size_v<Args> == 1) {
                if constexpr (Lua::IsMessageArgument<std::tuple_element_t<0, Args>>)
                    m.message = &Lua::MessageCall<F, T>;
            }
        }
        return *this;
    }

    /// A class-wide function. Functions named like metamethods ("__add", "__mul", "__eq",
    /// "__tostring") become the operators of the class's values.
    template <auto F>
    ClassBuilder& Function(std::string name, Publish publish = Publish::Yes) {
        using Traits = Lua::FunctionTraits<decltype(F)>;
        static_assert(!Traits::member, "a class-wide function is not a member function");
        MemberInfo& m = Add(std::move(name), MemberKind::Function, publish);
        m.call = &Lua::FunctionThunk<F>;
        m.matches = &Lua::MatchThunk<F, T, 1>;
        m.arity = Lua::ParamList<typename Traits::Args>::slots;
        m.signature = &Lua::CallSignature<typename Traits::Result, typename Traits::Args>;
        m.classes = &Lua::CallClasses<typename Traits::Result, typename Traits::Args>;
        m.minTop = Lua::ParamList<typename Traits::Args>::MinTop(1);
        m.maxTop = Lua::ParamList<typename Traits::Args>::MaxTop(1);
        return *this;
    }

    /// A property read through `G` and, when given, written through `S`.
    template <auto G, auto S = nullptr>
    ClassBuilder& Property(std::string name, Publish publish = Publish::Yes) {
        MemberInfo& m = Add(std::move(name), MemberKind::Property, publish);
        m.get = &Lua::GetterThunk<G, T>;
        m.getOn = &Lua::GetterOnThunk<G, T>;
        m.signature = &Lua::NameOf<typename Lua::FunctionTraits<decltype(G)>::Result>;
        m.classes = &Lua::ValueClasses<typename Lua::FunctionTraits<decltype(G)>::Result>;
        if constexpr (!std::is_same_v<decltype(S), std::nullptr_t>) {
            m.set = &Lua::SetterThunk<S, T>;
            m.setOn = &Lua::SetterOnThunk<S, T>;
        }
        return *this;
    }

    /// A class-wide property: functions of no argument and of the value.
    template <auto G, auto S = nullptr>
    ClassBuilder& StaticProperty(std::string name, Publish publish = Publish::Yes) {
        MemberInfo& m = Add(std::move(name), MemberKind::StaticProperty, publish);
        m.get = &Lua::GetterThunk<G, void>;
        m.signature = &Lua::NameOf<typename Lua::FunctionTraits<decltype(G)>::Result>;
        m.classes = &Lua::ValueClasses<typename Lua::FunctionTraits<decltype(G)>::Result>;
        if constexpr (!std::is_same_v<decltype(S), std::nullptr_t>) m.set = &Lua::SetterThunk<S, void>;
        return *this;
    }

    /// A stored field: read and written by scripts (a list as a live view), read from templates and
    /// copied with its tree.
    template <auto M>
    ClassBuilder& Field(std::string name, Publish publish = Publish::Yes) {
        using V = std::remove_cvref_t<decltype(std::declval<T&>().*M)>;
        MemberInfo& m = Add(std::move(name), MemberKind::Field, publish);
        m.get = &Lua::FieldGetThunk<M, T>;
        m.getOn = &Lua::FieldGetOnThunk<M, T>;
        m.signature = &Lua::NameOf<V>;
        m.classes = &Lua::ValueClasses<V>;
        if constexpr (!std::is_const_v<std::remove_reference_t<decltype(std::declval<T&>().*M)>>) {
            if constexpr (!Lua::IsContainer<V> || requires { typename V::allocator_type; }) {
                m.set = &Lua::FieldSetThunk<M, T>;
                m.setOn = &Lua::FieldSetOnThunk<M, T>;
            }
            m.copy = [](const void* from, void* to, FieldContext& context) {
                FieldCodec<V>::Copy(static_cast<const T*>(from)->*M, static_cast<T*>(to)->*M, context);
            };
            if constexpr (FieldCodec<V>::readable) {
                m.read = [](void* self, const Variant& value, FieldContext& context) {
                    FieldCodec<V>::Read(value, static_cast<T*>(self)->*M, context);
                };
            }
        }
        return *this;
    }

    /// A class-wide field: a pointer to the variable.
    template <auto P>
    ClassBuilder& StaticField(std::string name, Publish publish = Publish::Yes) {
        MemberInfo& m = Add(std::move(name), MemberKind::StaticField, publish);
        m.get = &Lua::StaticFieldGetThunk<P>;
        m.signature = &Lua::NameOf<std::remove_pointer_t<decltype(P)>>;
        m.classes = &Lua::ValueClasses<std::remove_pointer_t<decltype(P)>>;
        // As with a stored field, an array is written through its live view, not as a whole.
        using V = std::remove_pointer_t<decltype(P)>;
        if constexpr (!std::is_const_v<V> &&
                      (!Lua::IsContainer<std::remove_cv_t<V>> || requires { typename V::allocator_type; }))
            m.set = &Lua::StaticFieldSetThunk<P>;
        return *this;
    }

    /// A class-wide constant, read-only to scripts.
    template <auto P>
    ClassBuilder& Constant(std::string name) {
        MemberInfo& m = Add(std::move(name), MemberKind::StaticField, Publish::Yes);
        m.get = &Lua::StaticFieldGetThunk<P>;
        m.signature = &Lua::NameOf<std::remove_pointer_t<decltype(P)>>;
        m.classes = &Lua::ValueClasses<std::remove_pointer_t<decltype(P)>>;
        return *this;
    }

private:
    MemberInfo& Add(std::string name, MemberKind kind, Publish publish) {
        MemberInfo& m = _info._members.emplace_back();
        m.name = std::move(name);
        m.kind = kind;
        m.published = publish == Publish::Yes;
        m.owner = &_info;
        return m;
    }

    ClassInfo& _info;
};

/// Fills the named constants of an enumeration; scripts see a table of integers.
template <class E>
class EnumBuilder {
public:
    explicit EnumBuilder(ClassInfo& info) : _info(info) {}
    EnumBuilder& Value(std::string name, E value) {
        _info.constants.emplace_back(std::move(name), static_cast<std::int64_t>(value));
        return *this;
    }

private:
    ClassInfo& _info;
};

template <class T>
ClassBuilder<T> TypeRegistry::Class(std::string fullName) {
    ClassKind kind = std::is_base_of_v<Object, T> ? ClassKind::Engine
                     : IsValueClass<T>            ? ClassKind::Value
                     : std::is_empty_v<T>         ? ClassKind::Static
                                                  : ClassKind::Shared;
    ClassInfo& info = Add(std::move(fullName), std::type_index(typeid(T)), kind);
    if constexpr (IsValueClass<T>) {
        info.valueSize = sizeof(T);
        info.valueAlign = alignof(T);
        info.copyValue = [](void* to, const void* from) { new (to) T(*static_cast<const T*>(from)); };
        // A value with nothing to destroy gets no finaliser: the collector frees it as plain memory.
        if constexpr (!std::is_trivially_destructible_v<T>)
            info.destroyValue = [](void* value) { static_cast<T*>(value)->~T(); };
    }
    if constexpr (std::is_base_of_v<Object, T> && std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
        info.create = []() -> Object* { return Object::New<T>(); };
    }
    ClassBuilder<T> builder(info);
    if constexpr (IsValueClass<T>) {
        if constexpr (std::equality_comparable<T>)
            builder.template Function<[](const T& a, const T& b) { return a == b; }>("__eq");
        if constexpr (requires(const T& v) { ToString(v); })
            builder.template Function<[](const T& v) { return ToString(v); }>("__tostring");
    }
    return builder;
}

template <class E>
EnumBuilder<E> TypeRegistry::Enum(std::string fullName) {
    return EnumBuilder<E>(Add(std::move(fullName), std::type_index(typeid(E)), ClassKind::Static));
}

}  // namespace Tessel
