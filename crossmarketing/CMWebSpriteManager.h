#pragma once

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
class CMWebSpriteManager {
public:
    int nextIndex = 0;                  // the next download's number
    std::vector<CMWebSprite*> sprites;  // sprites waiting or done, while they live (not owned)

    static CMWebSpriteManager* getInstance();

    // downloads
    int getWebSpriteIndex();  // nextIndex, then counts on
    void downloadImage(CMWebSprite* sprite, const std::string& url);
    static void downloadCallback(eng::HttpClient* client, eng::HttpResponse* response);
    void refreshTexture(const std::string& tag, eng::Texture* texture);

    // the sprite list
    void addWebSprite(CMWebSprite* sprite);
    void deleteWebSprite(CMWebSprite* sprite);

private:
    CMWebSpriteManager() = default;
};
