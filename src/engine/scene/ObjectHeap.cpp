#include "engine/scene/ObjectHeap.h"

#include <sys/mman.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
#define TESSEL_HEAP_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESSEL_HEAP_ASAN 1
#endif
#endif

namespace Tessel {
namespace {

constexpr std::size_t Grain = 16;
constexpr std::size_t Line = 64;

struct Heap {
    std::mutex lock;
    // Free blocks by size in grains; blocks aligned to a cache line have lists of their own.
    std::array<void*, ObjectHeap::MaxSmall / Grain + 1> free{};
    std::array<void*, ObjectHeap::MaxSmall / Line + 1> freeLined{};
    std::byte* cursor = nullptr;
    std::byte* end = nullptr;
};

// Never freed, as the objects in it may outlive every static.
Heap& TheHeap() {
    static auto* heap = new Heap;
    return *heap;
}

void*& ListFor(Heap& heap, std::size_t size, std::size_t align) {
    return align > Grain ? heap.freeLined[size / Line] : heap.free[size / Grain];
}

/// A block of `size` (a multiple of `align`) from the current chunk, or from a new one.
void* Carve(Heap& heap, std::size_t size, std::size_t align) {
    std::byte* block = nullptr;
    if (heap.cursor) {
        const std::size_t skew = reinterpret_cast<std::uintptr_t>(heap.cursor) % align;
        block = heap.cursor + (skew ? align - skew : 0);
    }
    if (!block || size > static_cast<std::size_t>(heap.end - block)) {
        // The rest of the old chunk stays unused: a chunk is large, and the rest small.
        auto* chunk = static_cast<std::byte*>(std::aligned_alloc(ObjectHeap::ChunkBytes, ObjectHeap::ChunkBytes));
        if (!chunk) throw std::bad_alloc();
        ::madvise(chunk, ObjectHeap::ChunkBytes, MADV_HUGEPAGE);  // a hint: without it, plain pages
        heap.end = chunk + ObjectHeap::ChunkBytes;
        block = chunk;
    }
    heap.cursor = block + size;
    return block;
}

std::size_t Rounded(std::size_t size, std::size_t align) {
    const std::size_t step = align > Grain ? Line : Grain;
    return size == 0 ? step : (size + step - 1) / step * step;
}

}  // namespace

// Under the address sanitizer every object comes from the sanitizer's own heap, so that a use after
// destruction, a write past an object's end and an object never destroyed are all reported as they
// would be for any other allocation; the layout is then the sanitizer's.
#ifdef TESSEL_HEAP_ASAN
constexpr bool System = true;
#else
constexpr bool System = false;
#endif

void* ObjectHeap::Allocate(std::size_t size, std::size_t align) {
    if (System || align > Line || size > MaxSmall) return ::operator new(size, std::align_val_t{align});
    size = Rounded(size, align);
    Heap& heap = TheHeap();
    const std::lock_guard guard(heap.lock);
    void*& list = ListFor(heap, size, align);
    if (void* block = list) {
        list = *static_cast<void**>(block);
        return block;
    }
    return Carve(heap, size, align);
}

void ObjectHeap::Free(void* block, std::size_t size, std::size_t align) noexcept {
    if (!block) return;
    if (System || align > Line || size > MaxSmall) return ::operator delete(block, std::align_val_t{align});
    size = Rounded(size, align);
    Heap& heap = TheHeap();
    const std::lock_guard guard(heap.lock);
    void*& list = ListFor(heap, size, align);
    *static_cast<void**>(block) = list;
    list = block;
}

}  // namespace Tessel
