/*
 * Downloads and unpacks pictures for web sprites and keeps their total pixel count under a limit.
 * Each attempt has a number, used as both request tag and sprite name, by which results find their
 * sprite. Bytes from a download or a local copy go through decodeFor(), which reserves pixels,
 * decodes on a worker and returns to the main thread to make the texture. The reservation lasts
 * until the sprite is destroyed or the attempt fails.
 */
#include "crossmarketing/CMWebSpriteManager.h"

#include "crossmarketing/CMWebSprite.h"
#include "engine/BackgroundWorker.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/HttpRequest.h"
#include "engine/HttpResponse.h"
#include "engine/ImageDecoder.h"
#include "engine/Log.h"
#include "engine/PendingWork.h"
#include "engine/Texture.h"

#include <algorithm>
#include <memory>
#include <optional>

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
    // The name is set only after send(), so the lookup in downloadCallback() relies on the answer
    // arriving later. Renaming also means that pixels held under the old name must have been
    // released before.
    sprite->setName(tag);
    addWebSprite(sprite);
}

void CMWebSpriteManager::downloadCallback(eng::HttpClient*, eng::HttpResponse* response) {
    if (!response || !response->isSucceed()) return;
    eng::HttpRequest* request = response->getHttpRequest();
    const std::string& url = request->getUrl();
    CMWebSpriteManager* manager = getInstance();
    const std::string& tag = request->getTag();
    auto waiting = std::find_if(manager->sprites.begin(), manager->sprites.end(),
                                [&tag](CMWebSprite* sprite) { return sprite->getName() == tag; });
    if (waiting == manager->sprites.end()) return;  // the sprite is gone: nothing to unpack for

    manager->decodeFor(tag, url, response->getResponseData(), CMWebSprite::localPath(url));
}

bool CMWebSpriteManager::decodeFor(const std::string& tag, const std::string& url, std::vector<uint8_t> bytes,
                                   const std::string& copyPath, bool fromCopy) {
    int width = 0, height = 0;
    // Only the size is read here, so an oversized picture is refused before memory is spent on
    // unpacking it.
    if (!eng::ImageDecoder::readImageSize(bytes.data(), bytes.size(), width, height)) {
        ENG_LOG("CMWebSpriteManager: %s is no PNG or JPEG whose size can be read; not shown", url.c_str());
        return false;
    }
    // Widened before multiplying, as the sides have not been checked yet and their product could
    // overflow an int.
    const int64_t pixels = static_cast<int64_t>(width) * height;
    if (width > CMWebSprite::kMaxPictureSide || height > CMWebSprite::kMaxPictureSide) {
        ENG_LOG("CMWebSpriteManager: %s is %d x %d, larger than %d on a side; not shown", url.c_str(), width, height,
                CMWebSprite::kMaxPictureSide);
        return false;
    }
    if (totalPixels + pixels > kMaxPixels) {
        ENG_LOG("CMWebSpriteManager: %s (%d x %d) does not fit in the %lld pixels left for web pictures; not shown",
                url.c_str(), width, height, static_cast<long long>(std::max<int64_t>(0, kMaxPixels - totalPixels)));
        return false;
    }
    // A tag holds one reservation at most; overwriting an entry without this would leave its old
    // count in totalPixels for good.
    releasePixels(tag);
    heldPixels[tag] = pixels;
    totalPixels += pixels;

    eng::PendingWork& pending = eng::PendingWork::instance();
    const eng::PendingWork::Ticket ticket = pending.begin("unpacking " + url);
    // The worker uses only its captured values; the sprite list and pixel counts are touched again
    // only in the posted function.
    eng::BackgroundWorker::instance().run([ticket, tag, url, copyPath, fromCopy, bytes = std::move(bytes)] {
        std::optional<eng::ImageDecoder::Pixels> decoded =
            eng::ImageDecoder::decodePixelsBounded(bytes.data(), bytes.size(), url, CMWebSprite::kMaxPictureSide);
        // Only a picture is kept; without a copy it is downloaded again next time.
        eng::FileUtils& files = eng::FileUtils::instance();
        if (decoded && !copyPath.empty() &&
            (!files.createDirectory(copyPath.substr(0, copyPath.rfind('/'))) ||
             !files.writeDataToFile(bytes, copyPath)))
            ENG_LOG("CMWebSpriteManager: no local copy of %s", url.c_str());
        // The texture is made where textures live: on the main thread, at its next frame.
        auto result = std::make_shared<std::optional<eng::ImageDecoder::Pixels>>(std::move(decoded));
        // The shared pointer lets this function be copied without copying the pixels.
        eng::PendingWork::instance().post(ticket, [tag, url, result, fromCopy] {
            CMWebSpriteManager* manager = getInstance();
            if (!*result) {
                manager->releasePixels(tag);
                if (!fromCopy) return;
                // Only a bad local copy leads to another try; its download passes fromCopy as
                // false, so this cannot repeat endlessly. downloadImage() renames the sprite but
                // adds no second list entry, so the loop's iterators stay valid.
                for (CMWebSprite* sprite : manager->sprites)
                    if (sprite->getName() == tag) {
                        manager->downloadImage(sprite, url);
                        break;
                    }
                return;
            }
            eng::ImageDecoder::Pixels& p = **result;
            eng::Texture* texture = eng::Texture::create(p.width, p.height, std::move(p.rgba), url);
            // If the sprite has gone meanwhile, its destructor has already released the pixels and
            // refreshTexture() finds no match.
            if (texture) manager->refreshTexture(tag, texture);
            else manager->releasePixels(tag);
        });
    });
    return true;
}

void CMWebSpriteManager::releasePixels(const std::string& tag) {
    auto held = heldPixels.find(tag);
    // A tag without a reservation is ignored, so a sprite's end and a failed unpacking may both
    // release the same one.
    if (held == heldPixels.end()) return;
    totalPixels -= held->second;
    heldPixels.erase(held);
}

void CMWebSpriteManager::refreshTexture(const std::string& tag, eng::Texture* texture) {
    for (CMWebSprite* sprite : sprites) {
        if (sprite->getName() != tag) continue;
        // spriteLoad() runs the sprite's callback, which could change the list, so the loop ends
        // right after it.
        sprite->spriteLoad(texture);
        return;
    }
}

// ---------------------------------------------------------------- the sprite list

void CMWebSpriteManager::addWebSprite(CMWebSprite* sprite) {
    // A sprite whose local copy failed comes here again for its download and must not be listed
    // twice.
    if (std::find(sprites.begin(), sprites.end(), sprite) == sprites.end()) sprites.push_back(sprite);
}

void CMWebSpriteManager::deleteWebSprite(CMWebSprite* sprite) {
    sprites.erase(std::remove(sprites.begin(), sprites.end(), sprite), sprites.end());
    // Pixels are found by the sprite's current name. A sprite that was never listed or holds none
    // passes through without effect.
    releasePixels(sprite->getName());
}
