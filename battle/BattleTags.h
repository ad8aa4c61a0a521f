#pragma once

// The tags of the battle's children that more than the module adding them looks up, in one list
// so that no two share a number.
namespace BattleTags {

inline constexpr int kPauseLayerTag = 87;
inline constexpr int kGoEmoticonTag = 370;     // "go!" on the first stage
inline constexpr int kSwiperBodyTag = 655;     // the swiper's trailing body
inline constexpr int kExitSignTag = 771;       // "next" over the open door
inline constexpr int kExitArrowTag = 772;      // the arrow that points up through the door
inline constexpr int kShopPartInTag = 997;     // the shop pickup's "in" hint
inline constexpr int kShopPartBgTag = 998;     // the shop pickup's backdrop
inline constexpr int kShopPickupTag = 999;     // the shop pickup itself
inline constexpr int kMachineGuideTag = 1007;  // the aim guide under the deployed turret
inline constexpr int kMoonTag = 5555;          // the moon that circles the ship
inline constexpr int kEffectTagsBegin = 6000;  // effect nodes 6000 … 6139
inline constexpr int kEffectTagsEnd = 6140;

}  // namespace BattleTags
