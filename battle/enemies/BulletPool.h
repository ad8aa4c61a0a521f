#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Where bullets live in memory: blocks of one size cut from large chunks, handed out again as
// bullets come and go. A battle makes and drops hundreds of bullets a second; kept together they
// are reached with fewer cache misses, and whether a node is a bullet is told by its address
// alone, without reading it.
class BulletPool {
public:
    static constexpr std::size_t kBlocksPerChunk = 4096;

    explicit BulletPool(std::size_t blockSize);
    BulletPool(const BulletPool&) = delete;
    BulletPool& operator=(const BulletPool&) = delete;

    static BulletPool& forBullets();  // the one bullets are made in; never destroyed

    void* take();         // a free block, from a new chunk when none is left
    void give(void* at);  // a block back; its memory is marked unusable under the address sanitizer
    // A block of this pool, by address alone; asked for every child of a battle in a headless walk.
    bool owns(const void* at) const {
        const auto p = reinterpret_cast<std::uintptr_t>(at);
        if (p < low_ || p >= high_) return false;
        for (const Chunk& c : chunks_) {
            if (p >= reinterpret_cast<std::uintptr_t>(c.begin) && p < reinterpret_cast<std::uintptr_t>(c.end))
                return true;
        }
        return false;
    }
    std::size_t blockSize() const { return blockSize_; }

private:
    struct Chunk {
        char* begin;
        char* end;
    };

    std::size_t blockSize_;      // bytes per block, aligned for any object
    std::vector<Chunk> chunks_;  // by address
    std::vector<void*> free_;    // blocks to hand out again, the last given first
    std::uintptr_t low_ = 0;     // below the first chunk
    std::uintptr_t high_ = 0;    // past the last one
};
