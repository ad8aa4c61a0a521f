#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// The headless world every fuzz target runs its inputs in, the same for each input so that a
// crash found once replays from its input alone: a clean director, a writable directory of the
// process's own emptied between inputs, the asset pack, random sources on a fixed seed, a pinned
// wall clock, the network off and the log kept quiet. Pictures decoded from the asset pack stay
// cached from one input to the next: they are the same for every input.
class FuzzWorld {
public:
    static constexpr uint64_t kSeed = 1;
    static constexpr int64_t kClock = 1'800'000'000;  // the wall clock's pinned second

    // Once per process, from LLVMFuzzerInitialize.
    static void setUp();
    // Before each input: everything above back as it was, the writable directory empty.
    static void reset();
    // After each input: scenes, queued work and stores let go, so that nothing of one input is
    // alive when the leak check looks.
    static void tearDown();

    static const std::string& dataDir();  // the writable directory, ending with "/"
    static uint64_t logLines();           // log lines since the process began (counted, not shown)
};

// Reads an input from the front, a byte or a number at a time; past the end it gives zeros, so
// every input means something.
class FuzzBytes {
public:
    FuzzBytes(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool empty() const { return at_ >= size_; }
    std::size_t left() const { return empty() ? 0 : size_ - at_; }
    uint8_t byte() { return empty() ? 0 : data_[at_++]; }
    uint16_t u16() { return static_cast<uint16_t>(byte() | (byte() << 8)); }
    std::string rest();  // what is left, all of it

private:
    const uint8_t* data_;  // the input, not owned
    std::size_t size_;     // its length
    std::size_t at_ = 0;   // bytes read
};

}  // namespace fuzz
