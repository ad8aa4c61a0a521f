#pragma once

#include "engine/Color3B.h"

#include <array>
#include <cstddef>
#include <optional>

// The ten tints an enemy bullet can wear, by its colour index. A bullet draws its index once when
// it is born, and whatever it leaves behind when it bursts (the splash of a destroyed bullet, the
// debris when the field is cleared) takes the same tint, so a player sees which stream it was.
struct BulletColors {
    static constexpr int kCount = 10;

    static constexpr std::array<eng::Color3B, kCount> kTable = {{
        {245, 170, 10},   // 0 amber
        {245, 100, 160},  // 1 pink
        {175, 135, 80},   // 2 tan
        {80, 150, 226},   // 3 sky blue
        {65, 158, 111},   // 4 green
        {255, 70, 14},    // 5 orange red
        {228, 8, 119},    // 6 magenta
        {191, 12, 71},    // 7 crimson
        {86, 114, 67},    // 8 olive
        {0, 74, 143},     // 9 navy
    }};

    // A bullet caught in the smog turns this grey-green once and keeps it: its index stays, so
    // its splash still wears its own colour.
    static constexpr eng::Color3B kSlowed = {180, 190, 160};

    // The tint of an index; none outside 0 … 9, and then the picture keeps its own colours.
    static constexpr std::optional<eng::Color3B> of(int index) {
        if (index < 0 || index >= kCount) return std::nullopt;
        return kTable[static_cast<std::size_t>(index)];
    }
};
