// A downloaded picture, any bytes at all, through the web sprite's whole path: decoded under the
// size bound, kept as the local copy, shown on the sprite that asked, and read back from the
// local copy by the next sprite for the same address. A picture either shows on both sprites the
// same, or on neither, with no copy left behind.
//
// Input: a byte picking the address, then the body as it came.

#include "FuzzWorld.h"

#include "crossmarketing/CMWebSprite.h"
#include "crossmarketing/CMWebSpriteManager.h"
#include "engine/BackgroundWorker.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/HttpRequest.h"
#include "engine/HttpResponse.h"
#include "engine/RefPtr.h"
#include "engine/Scene.h"
#include "engine/Texture.h"
#include "engine/TextureCache.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// the addresses a picture may come from: a plain name, one with a query, one named by a piece
// before a trailing slash, and one whose last piece names no file
constexpr const char* kUrls[] = {
    "http://promo.invalid/img/icon.png",
    "http://promo.invalid/img/icon.jpg?v=2",
    "http://promo.invalid/img/page/",
    "http://promo.invalid/img/x/..",
};

void fail(const char* what) {
    std::fprintf(stderr, "WebImageFuzz: %s\n", what);
    std::abort();
}

// As the HTTP client delivers a finished download to the sprite waiting for it.
void deliver(const std::string& url, const std::string& tag, const std::string& body) {
    eng::RefPtr<eng::HttpRequest> request = eng::HttpRequest::create();
    request->setUrl(url);
    request->setTag(tag);
    request->setResponseCallback(CMWebSpriteManager::downloadCallback);
    eng::RefPtr<eng::HttpResponse> response =
        eng::HttpResponse::create(request.get(), true, 200, std::vector<uint8_t>(body.begin(), body.end()), "");
    request->getResponseCallback()(&eng::HttpClient::instance(), response.get());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::FuzzWorld::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::FuzzWorld::reset();
    eng::TextureCache::instance().removeAll();  // no picture of an earlier input stands in
    fuzz::FuzzBytes in(data, size);
    const std::string url = kUrls[in.byte() % std::size(kUrls)];
    const std::string body = in.rest();
    const std::string copy = CMWebSprite::localPath(url);
    eng::FileUtils& files = eng::FileUtils::instance();

    eng::Scene* scene = eng::Scene::create();
    eng::Director::instance().runWithScene(scene);

    int firstLoads = 0;
    CMWebSprite* first = CMWebSprite::create(url, [&firstLoads] { ++firstLoads; });
    scene->addChild(first);
    if (first->getTexture()) fail("a picture showed before it was downloaded");
    deliver(url, first->getName(), body);
    // Unpacked off the main thread; the texture comes with the next frame.
    eng::BackgroundWorker::instance().waitUntilIdle();
    eng::Director::instance().stepFrame();

    const bool shown = first->getTexture() != nullptr;
    if (firstLoads != (shown ? 1 : 0)) fail("the callback did not run exactly once for a picture shown");
    if (shown && (first->getTexture()->getPixelsWide() > CMWebSprite::kMaxPictureSide ||
                  first->getTexture()->getPixelsHigh() > CMWebSprite::kMaxPictureSide))
        fail("a picture beyond the size bound was unpacked");
    const bool kept = !copy.empty() && files.isFileExist(copy);
    if (kept != (shown && !copy.empty())) fail("a local copy exists for a picture not shown, or is missing");
    if (kept && files.getStringFromFile(copy).value_or("") != body) fail("the local copy differs from the download");

    // The next sprite for the address reads the local copy, as a later screen does.
    eng::TextureCache::instance().removeAll();
    int secondLoads = 0;
    CMWebSprite* second = CMWebSprite::create(url, [&secondLoads] { ++secondLoads; });
    scene->addChild(second);
    eng::BackgroundWorker::instance().waitUntilIdle();
    eng::Director::instance().stepFrame();
    if (kept) {
        if (!second->getTexture() || secondLoads != 1) fail("the local copy was not shown on the next frame");
        if (second->getTexture()->getPixelsWide() != first->getTexture()->getPixelsWide() ||
            second->getTexture()->getPixelsHigh() != first->getTexture()->getPixelsHigh())
            fail("the local copy shows another size than the download");
    } else if (second->getTexture() || secondLoads != 0) {
        fail("a sprite showed a picture that was never kept");
    }

    fuzz::FuzzWorld::tearDown();
    eng::TextureCache::instance().removeAll();
    return 0;
}
