#pragma once

#include <string>
#include <vector>

// The full-screen promotion the servers sent with the last access answer.
struct CMViewData {
    std::string gameId;                     // the promoted game's number, as decimal text; empty: none
    std::string type;                       // the promotion's kind, as the servers name it
    std::vector<std::string> resourceUrls;  // one picture per page
    std::string storeUrl;                   // where a tap on a page takes the player
    int rid = 0;                            // the servers' number for this showing
};
