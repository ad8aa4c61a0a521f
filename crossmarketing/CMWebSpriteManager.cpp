#include "crossmarketing/CMWebSpriteManager.h"

#include "crossmarketing/CMWebSprite.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/HttpRequest.h"
#include "engine/HttpResponse.h"
#include "engine/ImageDecoder.h"
#include "engine/Log.h"
#include "engine/Texture.h"

#include <algorithm>

CMWebSpriteManager* CMWebSpriteManager::getInstance() {
    // Lives until the process ends: sprites unregister themselves in their destructors.
    static auto* manager = new CMWebSpriteManager();
    return manager;
}

// ---------------------------------------------------------------- downloads

int CMWebSpriteManager::getWebSpriteIndex() { return nextIndex++; }

void CMWebSpriteManager::downloadImage(CMWebSprite* sprite, const std::string& url) {
    if (!sprite || url.empty()) return;
    std::string tag = std::to_string(getWebSpriteIndex());
    eng::HttpRequest* request = eng::HttpRequest::create();
    if (!request) return;
    request->setRequestType(eng::HttpRequest::Type::Get);
    request->setUrl(url);
    request->setTag(tag);
    request->setResponseCallback(downloadCallback);
    eng::HttpClient::instance().send(request);
    sprite->setName(tag);
    addWebSprite(sprite);
}

void CMWebSpriteManager::downloadCallback(eng::HttpClient*, eng::HttpResponse* response) {
    if (!response || !response->isSucceed()) return;
    eng::HttpRequest* request = response->getHttpRequest();
    const std::string& url = request->getUrl();
    const std::vector<uint8_t>& body = response->getResponseData();
    eng::Texture* texture =
        eng::ImageDecoder::decodeMemoryBounded(body.data(), body.size(), url, CMWebSprite::kMaxPictureSide);
    if (!texture) return;

    std::string path = CMWebSprite::localPath(url);
    if (!path.empty()) {
        eng::FileUtils& files = eng::FileUtils::instance();
        std::string folder = files.getWritablePath() + CMWebSprite::kPictureFolder;
        // Without a local copy the picture is only downloaded again next time.
        if (!files.createDirectory(folder) || !files.writeDataToFile(body, path))
            ENG_LOG("CMWebSpriteManager: no local copy of %s", url.c_str());
    }
    getInstance()->refreshTexture(request->getTag(), texture);
}

void CMWebSpriteManager::refreshTexture(const std::string& tag, eng::Texture* texture) {
    for (CMWebSprite* sprite : sprites) {
        if (sprite->getName() != tag) continue;
        sprite->spriteLoad(texture);
        return;
    }
}

// ---------------------------------------------------------------- the sprite list

void CMWebSpriteManager::addWebSprite(CMWebSprite* sprite) {
    if (std::find(sprites.begin(), sprites.end(), sprite) == sprites.end()) sprites.push_back(sprite);
}

void CMWebSpriteManager::deleteWebSprite(CMWebSprite* sprite) {
    sprites.erase(std::remove(sprites.begin(), sprites.end(), sprite), sprites.end());
}
