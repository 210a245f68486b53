#pragma once

#include <cstddef>
#include <new>

namespace Tessel {

/// The memory of scene objects and components. A frame walks a character's objects one after the
/// other, so they are laid out in the order they are made, whatever their size: a character made in
/// one go (a copy of a template, a view and its pieces) lies in a few neighbouring pages and shares
/// cache lines, rather than being spread over the heap between strings and lists. Blocks of up to
/// MaxSmall bytes come from large chunks, which the system is asked to back with huge pages (fewer
/// translations for a crowd's frame); a freed block goes to a free list by size and is reused by
/// the next object of its size. Chunks are kept for the process's life. Larger objects come from
/// the system heap. Thread-safe, though objects are made on the main thread. Under the address
/// sanitizer every block comes from the system heap, which the sanitizer watches.
struct ObjectHeap {
    static constexpr std::size_t MaxSmall = 2048;
    static constexpr std::size_t ChunkBytes = std::size_t{2} << 20;

    static void* Allocate(std::size_t size, std::size_t align);
    static void Free(void* block, std::size_t size, std::size_t align) noexcept;
};

/// Gives a class and everything derived from it the object heap, through its own new and delete.
#define TESSEL_OBJECT_HEAP                                                                        \
    static void* operator new(std::size_t size) {                                                 \
        return ::Tessel::ObjectHeap::Allocate(size, alignof(std::max_align_t));                   \
    }                                                                                             \
    static void* operator new(std::size_t size, std::align_val_t align) {                         \
        return ::Tessel::ObjectHeap::Allocate(size, static_cast<std::size_t>(align));             \
    }                                                                                             \
    static void operator delete(void* block, std::size_t size) noexcept {                         \
        ::Tessel::ObjectHeap::Free(block, size, alignof(std::max_align_t));                       \
    }                                                                                             \
    static void operator delete(void* block, std::size_t size, std::align_val_t align) noexcept { \
        ::Tessel::ObjectHeap::Free(block, size, static_cast<std::size_t>(align));                 \
    }

}  // namespace Tessel
