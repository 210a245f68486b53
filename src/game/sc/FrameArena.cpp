#include "game/sc/FrameArena.h"

#include <sys/mman.h>

#include <cstdlib>

namespace MMO::SC {

std::byte* FrameArena::NewBlock(std::size_t size) {
    // A whole block is one huge page; a larger one (an object beyond a block) is rounded to pages.
    const std::size_t bytes = (size + kBlock - 1) / kBlock * kBlock;
    auto* block = static_cast<std::byte*>(std::aligned_alloc(kBlock, bytes));
    if (!block) throw std::bad_alloc();
    ::madvise(block, bytes, MADV_HUGEPAGE);  // a hint: without it, plain pages
    return block;
}

void FrameArena::Free::operator()(std::byte* p) const {
    std::free(p);
}

}  // namespace MMO::SC
