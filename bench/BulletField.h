#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

// The field the battle's benchmarks fly, the same for every loop that is compared: every bullet
// circles for ever (2 px per frame, turning 0.005 turns per frame: a circle of about 64 px) in
// the upper part of the field, and the weapons stand in a band near the bottom, out of the
// bullets' reach and away from the ship. Nothing is ever hit, so every bullet is tested against
// every weapon on every third frame: the collision pass's worst case, with the field the same
// from frame to frame.
//
// A bullet of the game lives 13.5 s at most, so its heading never winds far from where it
// started; a field bullet circling for ever would wind up past 19 turns (120 radians) within a
// minute of frames, where the C library's sine and cosine take their slow way round (twice the
// cost of the game's own headings, which never get there). So the loops wind every heading back
// by whole turns once per bullet's life, outside the timing: the same circles, the game's costs.
struct BulletField {
    struct Body {
        float x, y;       // where it is
        float angle;      // heading in turns, clockwise from +x
        float angleSpeed; // turns per frame
        float speed;      // pixels per frame
    };

    static constexpr int kBullets = 3000;
    static constexpr int kWeapons = 100;
    static constexpr float kBulletOuter = 18;  // bullet_2.png: 36 px, half of it
    static constexpr float kBulletHit = 7.2f;  // a fifth of it
    static constexpr float kWeaponRadius = 30;
    static constexpr float kShipX = 621, kShipY = 200, kShipWide = 40;
    static constexpr float kWidth = 1242, kHeight = 2208;
    static constexpr int kLifeFrames = 810;  // the longest a bullet of the game lives

    // A heading wound back by whole turns into [0, 1): the same direction.
    static float unwound(float turns) { return turns - std::floor(turns); }

    std::vector<Body> bullets;
    std::vector<Body> weapons;

    BulletField() {
        uint32_t state = 12345;
        auto next = [&state] {  // a small fixed generator: every loop gets the same field
            state = state * 1664525u + 1013904223u;
            return state >> 8;
        };
        for (int i = 0; i < kBullets; ++i) {
            const float x = 100 + static_cast<float>(next() % 1042);
            const float y = 1000 + static_cast<float>(next() % 1100);
            bullets.push_back({x, y, static_cast<float>(next() % 1000) / 1000.0f, 0.005f, 2.0f});
        }
        for (int i = 0; i < kWeapons; ++i)
            weapons.push_back(
                {50 + static_cast<float>(next() % 1142), 100 + static_cast<float>(next() % 500), 0, 0, 0});
    }

    // The collision pass's arithmetic for one bullet over plain arrays: the field-bounds test,
    // the ship's wide circle and the circle test against every weapon, stopping at the first hit
    // as the battle's pass does. Returns the hits (0 on this field).
    static int64_t collide(float bx, float by, float outer, float hitR, const std::vector<float>& wx,
                           const std::vector<float>& wy, const std::vector<float>& wr) {
        if (by > kHeight + 50 || bx > kWidth + 50 || bx < -50 || by < -50) return 0;
        int64_t hits = 0;
        const float sx = kShipX - bx, sy = kShipY - by, sr = kShipWide + hitR;
        if (sx * sx + sy * sy < sr * sr) ++hits;
        const std::size_t m = wx.size();
        for (std::size_t j = 0; j < m; ++j) {
            const float dx = bx - wx[j], dy = by - wy[j], r = outer + wr[j];
            if (dx * dx + dy * dy < r * r) return hits + 1;
        }
        return hits;
    }
};
