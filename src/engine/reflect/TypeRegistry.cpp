/*
 * Keeps the described classes and answers questions about them by name, by C++ type and by
 * descent. Add creates each ClassInfo and enters it in three lookup maps, which point into the
 * list that owns it. Name and type queries go through those maps, while member and ancestry
 * queries walk the `_base` chain from the class itself upwards.
 */
#include "engine/reflect/TypeRegistry.h"

#include "engine/reflect/ClassBuilder.h"
#include "engine/reflect/Object.h"

namespace Tessel {

ClassInfo::ClassInfo(std::string fullName, std::type_index type, ClassKind kind)
    : _fullName(std::move(fullName)), _type(type), _kind(kind) {
    auto dot = _fullName.rfind('.');
    // "MMO.SC.SCV" has its last dot at 6, so the short name is substr(7), "SCV".
    _name = dot == std::string::npos ? _fullName : _fullName.substr(dot + 1);
}

bool ClassInfo::IsA(const ClassInfo& other) const {
    for (const ClassInfo* c = this; c; c = c->_base)
        if (c == &other) return true;
    // The recursion also covers an interface's own bases and interfaces.
    for (const ClassInfo* c = this; c; c = c->_base)
        for (const Interface& i : c->_interfaces)
            if (i.info->IsA(other)) return true;
    return false;
}

std::vector<const MemberInfo*> ClassInfo::FindAll(std::string_view name) const {
    std::vector<const MemberInfo*> found;
    // The pointers lead into each class's `_members` vector, so adding a member to that class
    // later may invalidate them.
    for (const ClassInfo* c = this; c; c = c->_base)
        for (const auto& m : c->_members)
            if (m.name == name) found.push_back(&m);
    return found;
}

const MemberInfo* ClassInfo::Find(std::string_view name) const {
    // The first match wins, so a derived class's member hides its base's.
    for (const ClassInfo* c = this; c; c = c->_base)
        for (const auto& m : c->_members)
            if (m.name == name) return &m;
    return nullptr;
}

void* ClassInfo::Upcast(void* self, const ClassInfo& target) const {
    void* const original = self;
    for (const ClassInfo* c = this; c; c = c->_base) {
        if (c == &target) return self;
        if (!c->toBase) break;
        self = c->toBase(self);
    }
    // Not along the bases: through an interface of this class or of one of its bases.
    self = original;
    // Each `cast` expects a pointer to the class that lists the interface, so `self` must start
    // again from the original and move up in step with `c`.
    for (const ClassInfo* c = this; c; c = c->_base) {
        for (const Interface& i : c->_interfaces)
            if (void* p = i.info->Upcast(i.cast(self), target)) return p;
        if (!c->toBase) break;
        self = c->toBase(self);
    }
    return nullptr;
}

TypeRegistry& TypeRegistry::Instance() {
    static TypeRegistry registry;
    return registry;
}

TypeRegistry::TypeRegistry() {
    // The root of engine objects is always known, so that every object has a class.
    Class<Object>("Tessel.Object")
        .template Property<&Object::name, &Object::set_name>("name")
        .template Method<&Object::GetInstanceID>("GetInstanceID");
}

ClassInfo& TypeRegistry::Add(std::string fullName, std::type_index type, ClassKind kind) {
    if (_byName.count(fullName)) throw Error("the class " + fullName + " is described twice");
    auto info = std::make_unique<ClassInfo>(std::move(fullName), type, kind);
    // The index is the position in `_classes`, counted before the push; the Lua member maps are
    // stored by it.
    info->_index = static_cast<std::uint32_t>(_classes.size());
    ClassInfo* raw = info.get();
    _classes.push_back(std::move(info));
    // `fullName` has been moved from by now, so the keys come from the stored class.
    _byName.emplace(raw->fullName(), raw);
    _byShortName.emplace(raw->name(), raw);
    _byType.emplace(type, raw);
    return *raw;
}

const ClassInfo* TypeRegistry::Find(std::string_view fullName) const {
    auto it = _byName.find(std::string(fullName));
    return it == _byName.end() ? nullptr : it->second;
}

const ClassInfo* TypeRegistry::FindByName(std::string_view name) const {
    if (const ClassInfo* exact = Find(name)) return exact;
    auto [first, last] = _byShortName.equal_range(std::string(name));
    // With "A.Unit" and "B.Unit" both described, "Unit" is ambiguous and gives null.
    if (first == last || std::next(first) != last) return nullptr;
    return first->second;
}

const ClassInfo* TypeRegistry::Find(std::type_index type) const {
    auto it = _byType.find(type);
    return it == _byType.end() ? nullptr : it->second;
}

const ClassInfo& TypeRegistry::Nearest(std::type_index type) const {
    if (const ClassInfo* exact = Find(type)) return *exact;
    // No nearer base is searched for, and the dereference relies on the constructor having
    // described Object.
    return *Find<Object>();
}

std::string TypeRegistry::NameOf(std::type_index type) const {
    const ClassInfo* found = Find(type);
    return found ? found->fullName() : "any";
}

}  // namespace Tessel
