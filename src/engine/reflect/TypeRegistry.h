#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/reflect/Variant.h"

struct lua_State;

namespace Tessel {

class Object;
class ClassInfo;
using LuaThunk = int (*)(lua_State*);

/// What reading a template or copying a tree needs to know about object references in fields.
class FieldContext {
public:
    virtual ~FieldContext() = default;
    /// The object that a stored reference names (null for none); raises when it names nothing.
    virtual Object* Resolve(const Variant& reference, const ClassInfo& expected) = 0;
    /// While copying: the copy of an object inside the copied tree, or the object itself.
    virtual Object* Remap(Object* original) = 0;
};

enum class MemberKind : std::uint8_t { Method, Function, Constructor, Property, Field, StaticProperty, StaticField };

/// One described member. The Lua thunks are made from the member's pointer at registration.
struct MemberInfo {
    std::string name;
    MemberKind kind = MemberKind::Method;
    bool published = true;
    const ClassInfo* owner = nullptr;

    LuaThunk call = nullptr;  // methods, functions, constructors: arguments on the stack
    /// Overloads: pushes nothing; returns 0 when the arguments do not fit, 1 when they fit exactly,
    /// and more for each number that fits only by its value (a float for an integer, or the reverse).
    LuaThunk matches = nullptr;
    LuaThunk get = nullptr;  // properties and fields: self (if any) at 1, pushes the value
    LuaThunk set = nullptr;  // self (if any) at 1, the value at 3
    /// Instance properties and fields, for the index functions that have found the object: the same
    /// as `get` and `set` on `self`, a live object of class `owner`, which is at 1.
    int (*getOn)(lua_State* L, void* self) = nullptr;
    int (*setOn)(lua_State* L, void* self) = nullptr;
    int arity = 0;  // arguments a script passes, self not counted
    /// Overloads: the stack sizes `call` can accept (self and a constructor's class table counted).
    int minTop = 0, maxTop = std::numeric_limits<int>::max();
    /// The member's form as scripts see it, "(integer, string?) -> boolean" or a value's type; for the
    /// reference of the scripting interface.
    std::string (*signature)() = nullptr;
    /// Appends the types among its arguments and results (and theirs, for lists and callbacks) that
    /// cross to scripts as described classes: the member can be called only when each is described.
    void (*classes)(std::vector<std::type_index>& out) = nullptr;

    /// Messages by name: calls a method of no argument or of one simple argument.
    bool (*message)(void* self, const Variant* argument) = nullptr;
    /// Stored fields: read from a template, and copy from an object of the same class.
    void (*read)(void* self, const Variant& value, FieldContext& context) = nullptr;
    void (*copy)(const void* from, void* to, FieldContext& context) = nullptr;
};

enum class ClassKind : std::uint8_t {
    Engine,  // derives from Object; held by Ref
    Shared,  // a plain object held by std::shared_ptr
    Value,   // copied into the script's value (vectors, colours)
    Static,  // class-wide members only
};

/// A described class: its full published name, its base, its members and how it is made.
class ClassInfo {
public:
    ClassInfo(std::string fullName, std::type_index type, ClassKind kind);

    const std::string& fullName() const { return _fullName; }
    /// The last segment of the full name.
    const std::string& name() const { return _name; }
    std::type_index type() const { return _type; }
    ClassKind kind() const { return _kind; }
    const ClassInfo* base() const { return _base; }
    bool published() const { return _published; }
    std::uint32_t index() const { return _index; }
    const std::vector<MemberInfo>& members() const { return _members; }
    /// Further described classes it implements beside its base (interfaces), with the cast to each.
    struct Interface {
        const ClassInfo* info;
        void* (*cast)(void*);
    };
    const std::vector<Interface>& interfaces() const { return _interfaces; }

    bool IsA(const ClassInfo& other) const;
    /// Every member of that name, this class's first, then its bases'.
    std::vector<const MemberInfo*> FindAll(std::string_view name) const;
    const MemberInfo* Find(std::string_view name) const;

    /// Converts a pointer to an object of this class into a pointer to its base or interface
    /// `target`; null when this class does not derive from it.
    void* Upcast(void* self, const ClassInfo& target) const;

    /// Makes a new engine object of this class (components: through AddComponent), or null.
    Object* (*create)() = nullptr;
    /// Value classes: size and alignment of the value, copy into raw storage, destroy in place
    /// (null when the value needs no destruction).
    std::size_t valueSize = 0, valueAlign = 0;
    void (*copyValue)(void* to, const void* from) = nullptr;
    void (*destroyValue)(void* value) = nullptr;
    /// Converts a pointer to this class into a pointer to its base.
    void* (*toBase)(void*) = nullptr;
    /// Enumerations: the named constants in declaration order.
    std::vector<std::pair<std::string, std::int64_t>> constants;

private:
    friend class TypeRegistry;
    template <class T>
    friend class ClassBuilder;

    std::string _fullName, _name;
    std::type_index _type;
    ClassKind _kind;
    const ClassInfo* _base = nullptr;
    bool _published = true;
    std::uint32_t _index = 0;
    std::vector<MemberInfo> _members;
    std::vector<Interface> _interfaces;
};

template <class T>
class ClassBuilder;
template <class E>
class EnumBuilder;

/// Every described class, by full name and by C++ type. Each folder's Register...Types() fills it
/// once at start; it is never changed afterwards. Main thread only.
class TypeRegistry {
public:
    static TypeRegistry& Instance();

    /// Describes T under its full published name ("MMO.SC.SCV"). Defined in ClassBuilder.h.
    template <class T>
    ClassBuilder<T> Class(std::string fullName);
    template <class E>
    EnumBuilder<E> Enum(std::string fullName);

    const ClassInfo* Find(std::string_view fullName) const;
    /// By full name, else by the last segment when only one class has it.
    const ClassInfo* FindByName(std::string_view name) const;
    const ClassInfo* Find(std::type_index type) const;
    template <class T>
    const ClassInfo* Find() const {
        return Find(std::type_index(typeid(T)));
    }
    /// The class of the type, or the root class of engine objects when the type is not described.
    const ClassInfo& Nearest(std::type_index type) const;
    /// The full name of a described type, or "any" for a type that crosses to scripts by a conversion of its own.
    std::string NameOf(std::type_index type) const;

    const std::vector<std::unique_ptr<ClassInfo>>& classes() const { return _classes; }

    ClassInfo& Add(std::string fullName, std::type_index type, ClassKind kind);

private:
    TypeRegistry();

    std::vector<std::unique_ptr<ClassInfo>> _classes;
    std::unordered_map<std::string, ClassInfo*> _byName;
    std::unordered_multimap<std::string, ClassInfo*> _byShortName;
    std::unordered_map<std::type_index, ClassInfo*> _byType;
};

}  // namespace Tessel
