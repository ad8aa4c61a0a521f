#pragma once

#include <string>

// The client of the maker's promotion servers: it registers this installation, reports what the
// player saw and did, and brings the promotions the title and game-over screens show. One client
// for the process. Its server protocol comes later; until then initialisation does nothing.
class CrossMarketing {
public:
    // this game's number on the promotion servers, as the servers write it (decimal text)
    static constexpr const char* kGameId = "30719";
    // the install referrer the store handed the host, kept in the writable directory
    static constexpr const char* kReferrerFile = "cmreferrer.cm";

    static CrossMarketing* getInstance();

    // start: the product and the three pictures of the promotion view (close button, second
    // corner mark, page dots); the boot calls it once
    void initialize(const std::string& gameId, const std::string& closeImage, const std::string& selectImage,
                    const std::string& navigatorImage);

    // the host's install referrer; any thread, written on the main thread at the next frame
    static void saveReferrer(const std::string& referrer);

private:
    CrossMarketing() = default;
};
