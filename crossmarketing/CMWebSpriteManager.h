#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace eng {
class HttpClient;
class HttpResponse;
class Texture;
}  // namespace eng

class CMWebSprite;

// Sends the web sprites' downloads and brings each picture to the sprite that asked for it. A
// download is tagged with a number of its own, the sprite carries that number as its name
// while it waits, and the answer goes to whichever live sprite still carries it: a sprite
// destroyed meanwhile is off the list, and its picture goes nowhere.
//
// Pictures are unpacked on the background worker, never in a frame; only the texture is made on
// the main thread. All live web sprites together hold at most kMaxPixels decoded pixels: a
// promotion of many huge pages shows what fits and leaves the rest empty, with a log line.
class CMWebSpriteManager {
public:
    static constexpr int64_t kMaxPixels = 32ll << 20;  // decoded pixels of every web picture together

    int nextIndex = 0;                  // the next download's number
    std::vector<CMWebSprite*> sprites;  // sprites waiting or done, while they live (not owned)
    std::map<std::string, int64_t> heldPixels;  // by tag: pixels a sprite's picture holds or will
    int64_t totalPixels = 0;            // the sum of heldPixels

    static CMWebSpriteManager* getInstance();

    // downloads
    int getWebSpriteIndex();  // nextIndex, then counts on
    void downloadImage(CMWebSprite* sprite, const std::string& url);
    static void downloadCallback(eng::HttpClient* client, eng::HttpResponse* response);
    void refreshTexture(const std::string& tag, eng::Texture* texture);
    // Unpacks the bytes of a picture for the sprite tagged `tag` on the background worker, and
    // keeps them at `copyPath` once they proved a picture ("": no copy to keep); false when the
    // picture does not fit in what is left of kMaxPixels or its size cannot be read. A local
    // copy (`fromCopy`) that proves no picture is downloaded again.
    bool decodeFor(const std::string& tag, const std::string& url, std::vector<uint8_t> bytes,
                   const std::string& copyPath, bool fromCopy = false);

    // the sprite list
    void addWebSprite(CMWebSprite* sprite);
    void deleteWebSprite(CMWebSprite* sprite);

private:
    CMWebSpriteManager() = default;
    void releasePixels(const std::string& tag);
};
