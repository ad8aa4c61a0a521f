#pragma once

// Deployment values of the platform services: the store pages and the game-services board.
// The defaults point at reserved example hosts and a placeholder board, so that a build that was
// never given the publisher's values sends nobody anywhere real.
namespace PlatformSettings {

// the store page that lists the maker's games (more-games button)
inline constexpr const char* kMoreGamesUrl = "https://store.example.com/developer/vornic";
// this game's page in the store (the rating prompt)
inline constexpr const char* kMarketUrl = "https://store.example.com/app/zelbrin2";
// the game's one leaderboard, as the game-services console issues ids: 18 characters
inline constexpr const char* kLeaderboardId = "LB0000000000000000";

}  // namespace PlatformSettings
