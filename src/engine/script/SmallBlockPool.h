#pragma once

#include <array>
#include <cstddef>

namespace Tessel {

/// The memory of one Lua state. Blocks of up to MaxSmall bytes, which is nearly all a script makes
/// (vectors, colours, short strings, small tables), come from free lists kept by size class and
/// carved from large chunks, so that making and collecting one is a few instructions; larger blocks
/// come from the system heap. The chunks are let go when the pool is destroyed, after the state.
/// Not thread-safe: a state runs on one thread.
class SmallBlockPool {
public:
    static constexpr std::size_t Grain = 16;  // the block sizes, and their alignment
    static constexpr std::size_t MaxSmall = 256;
    static constexpr std::size_t ChunkBytes = std::size_t{256} * 1024;

    SmallBlockPool() = default;
    ~SmallBlockPool();
    SmallBlockPool(const SmallBlockPool&) = delete;
    SmallBlockPool& operator=(const SmallBlockPool&) = delete;

    /// The state's allocation function (lua_Alloc); `pool` is the SmallBlockPool.
    static void* Allocate(void* pool, void* block, std::size_t oldSize, std::size_t newSize) noexcept;

    /// Bytes held from the system for small blocks (in use or free).
    std::size_t reservedBytes() const { return _chunkCount * ChunkBytes; }

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    struct Chunk {  // the first grain of each chunk
        Chunk* previous;
    };
    static constexpr std::size_t Classes = MaxSmall / Grain;
    static constexpr std::size_t ClassOf(std::size_t size) { return (size - 1) / Grain; }

    void* Take(std::size_t cls) noexcept;
    void Give(void* block, std::size_t cls) noexcept;
    [[gnu::noinline]] void* Carve(std::size_t cls) noexcept;
    [[gnu::noinline]] void* Resize(void* block, std::size_t oldSize, std::size_t newSize) noexcept;

    std::array<FreeBlock*, Classes> _free{};
    char* _cursor = nullptr;  // the untouched rest of the newest chunk
    char* _end = nullptr;
    Chunk* _chunks = nullptr;  // the newest
    std::size_t _chunkCount = 0;
};

}  // namespace Tessel
