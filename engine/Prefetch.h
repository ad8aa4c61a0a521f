#pragma once

#include <cstddef>
#include <cstdint>

namespace eng {

// A battle walks tens of thousands of nodes a frame, each a few cache lines apart from the
// next in memory: asking for every line of the node a few places ahead lets the walk wait
// less on memory. Only a hint: nothing is read through it, and a null object asks for nothing.
inline void prefetchObject(const void* object, std::size_t bytes) {
    if (!object) return;
    constexpr std::size_t kLine = 64;
    const auto* p = static_cast<const char*>(object);
    const auto first = reinterpret_cast<uintptr_t>(p) & ~static_cast<uintptr_t>(kLine - 1);
    const auto last = reinterpret_cast<uintptr_t>(p + bytes - 1);
    for (uintptr_t line = first; line <= last; line += kLine) __builtin_prefetch(reinterpret_cast<const void*>(line));
}

}  // namespace eng
