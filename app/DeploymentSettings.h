#pragma once

#include <string>

// The values a publisher fills in for a release: where the promotion servers are, this game's
// number on them, its store pages, the maker's web pages and the game-services leaderboard.
// The defaults name reserved example hosts and placeholder ids, so a build that was never given
// the real values sends nobody and nothing anywhere real. One run may point the promotion client
// at another server: the desktop program's --promo-server, the tests' local server, or
// ZELBRIN_PROMO_SERVER in the environment of a process that is started from outside.
namespace DeploymentSettings {

// promotion servers: origins without a path or a trailing "/"
inline constexpr const char* kPromotionServerUrl = "https://promo.example.com";         // production
inline constexpr const char* kPromotionDevServerUrl = "https://promo-dev.example.com";  // development (debug state)
// this game's number on the promotion servers, as they write it (decimal text)
inline constexpr const char* kPromotionGameId = "30719";

// store pages
inline constexpr const char* kMoreGamesUrl = "https://store.example.com/developer/vornic";  // the maker's games
inline constexpr const char* kMarketUrl = "https://store.example.com/app/zelbrin2";         // this game, to rate it
// the maker's pages on the web, opened from the title screen
inline constexpr const char* kVideoChannelUrl = "https://video.example.com/vornic";
inline constexpr const char* kSocialPageUrl = "https://social.example.com/vornic";

// the game's one leaderboard, as the game-services console issues ids: 18 characters
inline constexpr const char* kLeaderboardId = "LB0000000000000000";

// promotion server for this run
// The environment variable that sets the override before anything else does.
inline constexpr const char* kPromotionServerVariable = "ZELBRIN_PROMO_SERVER";
// The server every promotion request of this run goes to, whatever the debug state: an http or
// https origin; trailing "/" are dropped. False (and logged, the old choice kept) for anything
// else. An empty text goes back to the built-in servers.
bool setPromotionServerOverride(const std::string& url);
// The override when one is set, else the development or the production server.
std::string promotionServerUrl(bool debug);

}  // namespace DeploymentSettings
