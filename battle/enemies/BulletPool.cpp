/*
 * Hands out fixed-size blocks from a free list and cuts a new chunk when that list runs dry.
 * Chunks stay sorted by address, and their outer bounds are kept beside them so that owns can turn
 * down most foreign addresses with two comparisons.
 */
#include "battle/enemies/BulletPool.h"

#include "battle/enemies/Bullet.h"

#include <algorithm>
#include <cstdint>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define BULLET_POOL_POISON(at, size) ASAN_POISON_MEMORY_REGION(at, size)
#define BULLET_POOL_UNPOISON(at, size) ASAN_UNPOISON_MEMORY_REGION(at, size)
#else
#define BULLET_POOL_POISON(at, size) ((void)(at), (void)(size))
#define BULLET_POOL_UNPOISON(at, size) ((void)(at), (void)(size))
#endif

namespace {
constexpr std::size_t kAlign = alignof(std::max_align_t);
}

// Rounds up to a multiple of kAlign, so that each block in a chunk starts aligned: with an
// alignment of 16, 100 bytes become 112.
BulletPool::BulletPool(std::size_t blockSize) : blockSize_((blockSize + kAlign - 1) / kAlign * kAlign) {}

BulletPool& BulletPool::forBullets() {
    // Bullets may outlive every battle (an autorelease pool drained at exit): the pool is never torn down.
    static BulletPool* pool = new BulletPool(sizeof(Bullet));
    return *pool;
}

void* BulletPool::take() {
    if (free_.empty()) {
        const std::size_t bytes = blockSize_ * kBlocksPerChunk;
        char* begin = static_cast<char*>(::operator new(bytes, std::align_val_t(kAlign)));
        const Chunk chunk{begin, begin + bytes};
        auto place = std::upper_bound(chunks_.begin(), chunks_.end(), chunk, [](const Chunk& a, const Chunk& b) {
            return reinterpret_cast<std::uintptr_t>(a.begin) < reinterpret_cast<std::uintptr_t>(b.begin);
        });
        chunks_.insert(place, chunk);
        // Both bounds are read again because the new chunk may have landed at either end.
        low_ = reinterpret_cast<std::uintptr_t>(chunks_.front().begin);
        high_ = reinterpret_cast<std::uintptr_t>(chunks_.back().end);
        // Handed out from the chunk's start, so that bullets made one after another lie together.
        free_.reserve(free_.size() + kBlocksPerChunk);
        // Pushed from the last block to the first, since take pops from the back.
        for (std::size_t i = kBlocksPerChunk; i-- > 0;) free_.push_back(begin + i * blockSize_);
        BULLET_POOL_POISON(begin, bytes);
    }
    void* at = free_.back();
    free_.pop_back();
    BULLET_POOL_UNPOISON(at, blockSize_);
    return at;
}

void BulletPool::give(void* at) {
    if (!at) return;
    // The block must have come from take of this pool; the address is not checked here.
    BULLET_POOL_POISON(at, blockSize_);
    free_.push_back(at);
}
