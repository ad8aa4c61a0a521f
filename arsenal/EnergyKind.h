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
inline constexpr int kStorm = 100;         // the storm's bodies
inline constexpr int kMine = 101;          // bursts into kMineBlast
inline constexpr int kMineBlast = 102;

}  // namespace EnergyKind
