#pragma once

// The item kinds: what a pickup does when the ship takes it. The kind is also the picture's
// number ("icon_<kind>.png") and the column of its upgrade level (item_<kind>), so a kind's
// number is written here once and named everywhere else.
namespace ItemKind {

inline constexpr int kCoin = 1;          // coins, worth more with its level
inline constexpr int kStop = 2;          // every enemy bullet stands still for a while
inline constexpr int kSkullBomb = 3;     // a blast round the ship
inline constexpr int kBigMissile = 4;    // the charged big missile
inline constexpr int kShield = 5;        // the shield; bursts where a bullet meets it
inline constexpr int kMultishot = 6;     // darts at bullets picked at random
inline constexpr int kPacman = 7;        // the pac-man hunts bullets
inline constexpr int kSpread = 8;        // the spread shot
inline constexpr int kTurret = 9;        // the turret's machine gun
inline constexpr int kFire = 10;         // fire sweeps the field
inline constexpr int kSlow = 11;         // the smog slows every bullet it catches
inline constexpr int kCallZelbrin = 12;  // Zelbrin flies in with its swarm
inline constexpr int kKnifeShield = 13;  // blades spin round the ship; nothing can kill it meanwhile
inline constexpr int kSwiper = 14;       // the swiper crosses the screen
inline constexpr int kBlackhole = 15;    // the black hole pulls every bullet in
inline constexpr int kFrontBoost = 16;   // six seconds of the head's fire at its fastest
inline constexpr int kMiddleBoost = 17;  // ... of the body's
inline constexpr int kBackBoost = 18;    // ... of the booster's
inline constexpr int kAllBoost = 19;     // every part at once

inline constexpr int kFirst = kCoin;
inline constexpr int kLast = kAllBoost;
inline constexpr int kCount = 19;  // kinds 1 … 19, each with an upgrade level

}  // namespace ItemKind
