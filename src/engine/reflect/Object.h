#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/foundation/Error.h"

namespace Tessel {

class ClassInfo;
class Object;

/// The part of an engine object that outlives it: references count on the shell, and the shell
/// forgets the object when it is destroyed. Main thread only.
struct ObjectShell {
    Object* object = nullptr;
    std::uint32_t refs = 0;
};

namespace Detail {
void ReleaseShell(ObjectShell* shell);
[[noreturn]] void ThrowDestroyed(const char* what);
}  // namespace Detail

/// A reference to an engine object. It keeps the shell alive, never the object: a Ref to a destroyed
/// object tests false, Get() returns null and -> raises DestroyedObjectError. Main thread only.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)
    Ref(T* object);         // NOLINT(google-explicit-constructor)
    Ref(const Ref& other) : _shell(other._shell), _ptr(other._ptr) { Retain(); }
    Ref(Ref&& other) noexcept
        : _shell(std::exchange(other._shell, nullptr)), _ptr(std::exchange(other._ptr, nullptr)) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other)  // NOLINT(google-explicit-constructor)
        : _shell(other.shell()), _ptr(other.shell() ? static_cast<T*>(other.Unchecked()) : nullptr) {
        Retain();
    }
    ~Ref() { Release(); }

    Ref& operator=(Ref other) noexcept {
        std::swap(_shell, other._shell);
        std::swap(_ptr, other._ptr);
        return *this;
    }

    bool alive() const { return _shell && _shell->object; }
    explicit operator bool() const { return alive(); }
    T* Get() const { return alive() ? _ptr : nullptr; }
    T* operator->() const {
        if (!alive()) Detail::ThrowDestroyed(_shell ? "the object has been destroyed" : "the reference is null");
        return _ptr;
    }
    T& operator*() const { return *operator->(); }

    /// The pointer whether or not the object lives; for identity only.
    T* Unchecked() const { return _ptr; }
    ObjectShell* shell() const { return _shell; }

    template <class U>
    friend bool operator==(const Ref& a, const Ref<U>& b) {
        return a.Get() == b.Get();
    }
    friend bool operator==(const Ref& a, std::nullptr_t) { return !a.alive(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    void Retain() {
        if (_shell) ++_shell->refs;
    }
    void Release() {
        if (_shell && --_shell->refs == 0) Detail::ReleaseShell(_shell);
        _shell = nullptr;
    }

    ObjectShell* _shell = nullptr;
    T* _ptr = nullptr;
};

/// The root of every engine object: scene objects, components and assets. The engine owns every
/// object from its creation until it is destroyed; everybody else holds a Ref. Destruction runs the
/// object's OnDestroyObject() once, then frees it. Main thread only.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    /// Makes an object that the engine owns until it is destroyed.
    template <class T, class... A>
        requires std::is_base_of_v<Object, T>
    static T* New(A&&... args) {
        auto object = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = object.get();
        Adopt(std::move(object));
        return raw;
    }

    const std::string& name() const { return _name; }
    void set_name(std::string name) { _name = std::move(name); }
    std::int32_t GetInstanceID() const { return _instanceId; }
    ObjectShell* shell() const { return _shell; }
    bool destroying() const { return _destroying; }

    /// The registered class of this object, or the nearest one the registry knows of.
    const ClassInfo& GetClass() const;

    /// Destroys the object now; references to it test false from here on. Safe to call twice.
    static void DestroyImmediate(Object* object);
    /// Destroys the object at the end of the frame (see FlushDestroyed).
    static void Destroy(Object* object);
    /// Destroys everything that Destroy has marked; the frame loop calls it once a frame.
    static void FlushDestroyed();
    static bool IsAlive(const Object* object) { return object && !object->_destroyed; }

    /// How many engine objects live now.
    static std::size_t LiveCount();
    /// How many have been destroyed so far. Whoever keeps many plain pointers to objects it does
    /// not own checks their references again only when this has moved.
    static std::uint64_t DestructionCount();
    /// Every live object of class T (or derived), in creation order.
    template <class T>
    static std::vector<T*> FindObjectsOfType() {
        std::vector<T*> found;
        for (Object* o : LiveObjects())
            if (auto* t = dynamic_cast<T*>(o); t && !o->_destroying) found.push_back(t);
        return found;
    }

protected:
    /// Called once when the object is destroyed, before it is freed: release what it owns here.
    virtual void OnDestroyObject() {}
    /// Raises when the object is a part that goes only with its whole; Destroy and DestroyImmediate
    /// ask it first.
    virtual void CheckDestroyable() const {}

private:
    static void Adopt(std::unique_ptr<Object> object);
    static std::vector<Object*> LiveObjects();

    std::string _name;
    ObjectShell* _shell;
    std::int32_t _instanceId;
    std::uint32_t _slot = 0;
    mutable const ClassInfo* _class = nullptr;
    bool _destroying = false;
    bool _destroyed = false;
    bool _pendingDestroy = false;
};

template <class T>
Ref<T>::Ref(T* object) : _shell(object ? object->shell() : nullptr), _ptr(object) {
    if (_shell && !_shell->object) {
        _shell = nullptr;
        _ptr = nullptr;
    }
    Retain();
}

}  // namespace Tessel
