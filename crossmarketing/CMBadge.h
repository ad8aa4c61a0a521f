#pragma once

#include <string>

// A small icon of another of the maker's games, offered at random from the servers' pool.
struct CMBadge {
    std::string gameId;    // the promoted game's number, as decimal text
    std::string iconUrl;   // its icon picture
    std::string storeUrl;  // where a tap takes the player
};
