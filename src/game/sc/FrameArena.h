#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace MMO::SC {

/// Memory for the objects a character's frame walks through, handed out in order from large
/// blocks: an avatar view made together with its animation and movement drivers lies in a few
/// neighbouring cache lines, not in pieces spread over the heap. Nothing is given back one by one;
/// the views and their parts are pooled and live as long as their manager, and the blocks go when
/// the last object made in them has gone. The system is asked to back a block with a huge page, so
/// that a crowd's views take few translations. Main thread only.
class FrameArena {
public:
    static constexpr std::size_t kBlock = std::size_t{2} << 20;

    void* Allocate(std::size_t size, std::size_t align) {
        std::size_t at = (_used + align - 1) / align * align;
        if (_blocks.empty() || at + size > kBlock) {
            _blocks.emplace_back(NewBlock(size + align > kBlock ? size + align : kBlock));
            _used = 0;
            at = 0;
        }
        _used = at + size;
        return _blocks.back().get() + at;
    }

private:
    struct Free {
        void operator()(std::byte* p) const;
    };
    /// A block of at least `size` bytes, starting on a cache line.
    static std::byte* NewBlock(std::size_t size);
    std::vector<std::unique_ptr<std::byte[], Free>> _blocks;
    std::size_t _used = 0;
};

/// An allocator over a shared FrameArena, for std::allocate_shared: the object and its control
/// block come from the arena, and the allocator in the control block keeps the arena alive.
template <class T>
class FrameAllocator {
public:
    using value_type = T;

    explicit FrameAllocator(std::shared_ptr<FrameArena> arena) : _arena(std::move(arena)) {}
    template <class U>
    FrameAllocator(const FrameAllocator<U>& other) : _arena(other.arena()) {}  // NOLINT(google-explicit-constructor)

    T* allocate(std::size_t n) {
        // A view (its control block first) starts on a cache line; a driver beside the last object.
        constexpr std::size_t align = alignof(T) > 16 ? alignof(T) : sizeof(T) >= 256 ? 64 : 16;
        return static_cast<T*>(_arena->Allocate(n * sizeof(T), align));
    }
    void deallocate(T*, std::size_t) noexcept {}

    const std::shared_ptr<FrameArena>& arena() const { return _arena; }
    template <class U>
    bool operator==(const FrameAllocator<U>& other) const {
        return _arena == other.arena();
    }

private:
    std::shared_ptr<FrameArena> _arena;
};

}  // namespace MMO::SC
