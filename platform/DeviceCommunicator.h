#pragma once

#include <string>

// The device's own functions behind the host: opening web and store links and handing the back
// key over. No state; every call returns at once.
class DeviceCommunicator {
public:
    static constexpr const char* kClassName = "com/vornic/zelbrin2/DeviceCommunicator";

    // links
    static void goUrlLink(const std::string& url);
    static void goMoreGames();  // the store's list of the maker's games
    static void goMarket();     // this game's store page, to rate it

    // the back key, released on the title screen
    static void onBackKey();

    // game services: the leaderboard needs nothing set up on this side
    static void initLeaderboard() {}
};
