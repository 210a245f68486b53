#include "engine/script/SmallBlockPool.h"

#include <cstdlib>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#define TESSEL_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESSEL_POOL_ASAN 1
#endif
#endif
#ifdef TESSEL_POOL_ASAN
#include <sanitizer/asan_interface.h>
// A free block, and the untouched rest of a chunk, stay poisoned: the address sanitizer reports a
// script state that touches memory it has let go, as it would with the system heap.
#define POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define POOL_POISON(p, n) ((void)(p), (void)(n))
#define POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace Tessel {

SmallBlockPool::~SmallBlockPool() {
    while (_chunks) {
        Chunk* chunk = _chunks;
        _chunks = chunk->previous;
        POOL_UNPOISON(chunk, ChunkBytes);
        std::free(chunk);
    }
}

void* SmallBlockPool::Carve(std::size_t cls) noexcept {
    const std::size_t size = (cls + 1) * Grain;
    if (static_cast<std::size_t>(_end - _cursor) < size) {
        // The rest of the old chunk is too short for this class: hand it to the classes it fits.
        while (_cursor && static_cast<std::size_t>(_end - _cursor) >= Grain) {
            std::size_t rest = static_cast<std::size_t>(_end - _cursor);
            std::size_t piece = rest >= MaxSmall ? MaxSmall : rest - rest % Grain;
            POOL_UNPOISON(_cursor, piece);
            Give(_cursor, ClassOf(piece));
            _cursor += piece;
        }
        auto* chunk = static_cast<Chunk*>(std::aligned_alloc(Grain, ChunkBytes));
        if (!chunk) return nullptr;  // Lua answers with a memory error
        chunk->previous = _chunks;
        _chunks = chunk;
        ++_chunkCount;
        _cursor = reinterpret_cast<char*>(chunk) + Grain;
        _end = reinterpret_cast<char*>(chunk) + ChunkBytes;
        POOL_POISON(_cursor, ChunkBytes - Grain);
    }
    void* block = _cursor;
    _cursor += size;
    POOL_UNPOISON(block, size);
    return block;
}

inline void* SmallBlockPool::Take(std::size_t cls) noexcept {
    if (FreeBlock* block = _free[cls]) [[likely]] {
        POOL_UNPOISON(block, (cls + 1) * Grain);
        _free[cls] = block->next;
        return block;
    }
    return Carve(cls);
}

inline void SmallBlockPool::Give(void* block, std::size_t cls) noexcept {
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = _free[cls];
    _free[cls] = freed;
    POOL_POISON(block, (cls + 1) * Grain);
}

void* SmallBlockPool::Resize(void* block, std::size_t oldSize, std::size_t newSize) noexcept {
    if (!block) return newSize ? std::malloc(newSize) : nullptr;
    const bool oldSmall = oldSize - 1 < MaxSmall;
    if (newSize == 0) {  // a large block collected
        std::free(block);
        return nullptr;
    }
    const bool newSmall = newSize <= MaxSmall;
    if (!oldSmall && !newSmall) return std::realloc(block, newSize);
    if (oldSmall && newSmall && ClassOf(oldSize) == ClassOf(newSize)) return block;
    void* moved = newSmall ? Take(ClassOf(newSize)) : std::malloc(newSize);
    if (!moved) return nullptr;  // Lua keeps the old block
    std::memcpy(moved, block, oldSize < newSize ? oldSize : newSize);
    if (oldSmall)
        Give(block, ClassOf(oldSize));
    else
        std::free(block);
    return moved;
}

void* SmallBlockPool::Allocate(void* pool, void* block, std::size_t oldSize, std::size_t newSize) noexcept {
    auto& self = *static_cast<SmallBlockPool*>(pool);
    // The common cases call nothing: a new small object from its free list, and a small one
    // collected. Everything else (a fresh piece of a chunk, large blocks, resizes) is out of line.
    if (!block) {
        if (newSize - 1 < MaxSmall) [[likely]]
            return self.Take(ClassOf(newSize));
    } else if (newSize == 0 && oldSize - 1 < MaxSmall) [[likely]] {
        self.Give(block, ClassOf(oldSize));
        return nullptr;
    }
    return self.Resize(block, oldSize, newSize);
}

}  // namespace Tessel
