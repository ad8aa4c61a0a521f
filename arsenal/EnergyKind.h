#pragma once

// The weapon-object kinds that the battle's passes and effects name: one list, so a kind's
// number is written once.
namespace EnergyKind {

inline constexpr int kBigMissile = 1;      // the charged front missile
inline constexpr int kBombBlast = 2;       // a bomb's blast
inline constexpr int kSpreadMissile = 3;   // the spread item's missiles
inline constexpr int kKnifeShield = 4;     // blades that spin round the ship
inline constexpr int kShieldBurst = 5;     // the shield breaking outwards
inline constexpr int kSwiper = 6;          // cuts bullets with its whole picture
inline constexpr int kTurretMissile = 7;   // the turret's shots
inline constexpr int kPacman = 8;          // hunts the nearest bullet
inline constexpr int kFire = 9;            // the fire stream
inline constexpr int kEmp = 10;            // the EMP ring
inline constexpr int kDartBurst = 11;      // a dart's burst
inline constexpr int kFlyingBody = 12;     // an assistant's small body; bursts into kBodyBlast
inline constexpr int kBodyBlast = 13;
inline constexpr int kBossFire = 14;       // a flame that burns through a boss fight and never dies
inline constexpr int kStorm = 100;         // the storm's bodies
inline constexpr int kMine = 101;          // bursts into kMineBlast
inline constexpr int kMineBlast = 102;

// The equipment's weapons come in one kind per part level: the family's base plus the level.
inline constexpr int kHeadMissileBase = 1000;  // the head part's missiles: 1001 … 1006
inline constexpr int kBodyBurstBase = 2100;    // the bursts of the body part's guided bodies: 2101 … 2106
inline constexpr int kBackFireBase = 3000;     // the booster's fire: 3001 … 3005
inline constexpr int kBoostedBackFire = 3006;  // the booster's boosted fire
inline constexpr int kTopPartLevel = 6;        // the iron frame's level: every family's last kind

inline constexpr bool isHeadMissile(int kind) {
    return kind > kHeadMissileBase && kind <= kHeadMissileBase + kTopPartLevel;
}
inline constexpr bool isBodyBurst(int kind) { return kind > kBodyBurstBase && kind <= kBodyBurstBase + kTopPartLevel; }
inline constexpr bool isBackFire(int kind) { return kind > kBackFireBase && kind <= kBackFireBase + kTopPartLevel; }

}  // namespace EnergyKind
