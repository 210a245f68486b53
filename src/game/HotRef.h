#pragma once

#include <cstdint>
#include <limits>

#include "engine/reflect/Object.h"

namespace MMO {

/// A reference to an engine object that remembers the object's address while no engine object has
/// been destroyed since it last looked: a character's frame reaches its root, head, animator and
/// plate root through it without touching each object's shell and owner every frame (a crowd's frame
/// is paid in cache lines). Otherwise it answers as a Ref does: null once the object has gone.
/// Main thread only.
template <class T>
class HotRef {
public:
    HotRef() = default;
    HotRef(T* object) : _ref(object) {}  // NOLINT(google-explicit-constructor)
    HotRef& operator=(T* object) {
        _ref = object;
        _stamp = kUnseen;
        return *this;
    }
    HotRef& operator=(std::nullptr_t) {
        _ref = nullptr;
        _stamp = kUnseen;
        return *this;
    }

    /// The object, or null when there is none or it has been destroyed.
    T* Get() const {
        const std::uint64_t now = Tessel::Object::DestructionCount();
        if (_stamp != now) {
            _raw = _ref.Get();
            _stamp = now;
        }
        return _raw;
    }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const { return _ref.operator->(); }
    const Tessel::Ref<T>& ref() const { return _ref; }

private:
    static constexpr std::uint64_t kUnseen = std::numeric_limits<std::uint64_t>::max();

    Tessel::Ref<T> _ref;
    mutable T* _raw = nullptr;
    mutable std::uint64_t _stamp = kUnseen;
};

}  // namespace MMO
