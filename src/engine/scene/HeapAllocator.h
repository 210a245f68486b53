#pragma once

#include <cstddef>

#include "engine/scene/ObjectHeap.h"

namespace Tessel {

/// An allocator over the object heap, for what a character's frame reads beside its scene objects
/// (a plate made with std::allocate_shared, say): it is laid out among the objects made around it,
/// on the heap's huge pages.
template <class T>
class HeapAllocator {
public:
    using value_type = T;

    HeapAllocator() = default;
    template <class U>
    HeapAllocator(const HeapAllocator<U>&) {}  // NOLINT(google-explicit-constructor)

    T* allocate(std::size_t n) { return static_cast<T*>(ObjectHeap::Allocate(n * sizeof(T), alignof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { ObjectHeap::Free(p, n * sizeof(T), alignof(T)); }

    template <class U>
    bool operator==(const HeapAllocator<U>&) const {
        return true;
    }
};

}  // namespace Tessel
