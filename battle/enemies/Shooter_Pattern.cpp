#include "battle/enemies/Shooter_Pattern.h"

#include "battle/enemies/Bullet.h"

#include <algorithm>
#include <cstddef>

void Shooter_Pattern::shootBullet() {
    const int step = std::max(rowInterval, 1);
    if (counter % step == 0) {
        // Bottom row first, so the picture arrives upright.
        const int row = rows - 1 - counter / step;
        if (row >= 0 && row < rows && width > 0) {
            const std::size_t start = static_cast<std::size_t>(row) * static_cast<std::size_t>(width);
            for (int k = 0; k < width; ++k) {
                // Characters a short picture lacks count as blanks.
                const std::size_t at = start + static_cast<std::size_t>(k);
                if (at >= bitmap.size() || bitmap[at] == ' ') continue;
                // The leftmost column takes the largest heading, the furthest towards the lower
                // left, so the picture is not mirrored.
                const int n = width - 1 - k;
                fire(Bullet::kStraight, position, fanHeading(angle, spread, n, width), speed);
            }
        }
    }
    counter = nextCount(counter, rows * step);
}
