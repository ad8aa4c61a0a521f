// The promotion server's answers, as the HTTP client hands them to the promotion client's
// install and access handlers: any status, any body. Whatever the server says, the game must not
// crash, a failed answer must change nothing, and an installation id once held must stay.
//
// With bit 3 the promotion an access answer brought is put on a screen, and every page picture it
// asks for is answered with a PNG header of a size the flags' high bits pick (up to beyond the
// largest allowed), so that many pages of large pictures meet the limits on pages and pixels.
//
// Input: a byte of flags (bit 0: access answer, else install; bit 1: an id is held already;
// bit 2: an earlier access answer left a pool and a promotion; bit 3: show it; bits 4-7: picture
// sizes), a byte picking the status, then the body.

#include "FuzzWorld.h"

#include "crossmarketing/CMHttpResponse.h"
#include "crossmarketing/CMWebSprite.h"
#include "crossmarketing/CMWebSpriteManager.h"
#include "crossmarketing/CrossMarketing.h"
#include "engine/BackgroundWorker.h"
#include "engine/Director.h"
#include "engine/HttpClient.h"
#include "engine/HttpRequest.h"
#include "engine/HttpResponse.h"
#include "engine/RefPtr.h"
#include "engine/Scene.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr long kStatuses[] = {200, 201, 204, 206, 299, 0, 100, 301, 304, 400, 404, 429, 500, 503, 999, -1};

void fail(const char* what) {
    std::fprintf(stderr, "PromoAnswerFuzz: %s\n", what);
    std::abort();
}

constexpr uint32_t kSides[] = {1, 64, 1024, 2048, 4096, 4097, 65535, 0x7fffffff};

// The head of a PNG declaring width x height, and nothing to unpack after it.
std::vector<uint8_t> pngHead(uint32_t width, uint32_t height) {
    std::vector<uint8_t> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<uint8_t>(v >> shift));
    for (uint8_t v : {8, 6, 0, 0, 0, 0, 0, 0, 0}) b.push_back(v);  // depth, colour, methods, a CRC
    return b;
}

// Answers every page picture the shown promotion is waiting for.
void answerPictures(uint8_t flags) {
    CMWebSpriteManager& manager = *CMWebSpriteManager::getInstance();
    std::vector<CMWebSprite*> waiting = manager.sprites;
    for (std::size_t i = 0; i < waiting.size(); ++i) {
        const uint32_t side = kSides[((flags >> 4) + i) % std::size(kSides)];
        eng::RefPtr<eng::HttpRequest> request = eng::HttpRequest::create();
        request->setUrl("http://h/page/" + std::to_string(i) + ".png");
        request->setTag(waiting[i]->getName());
        eng::RefPtr<eng::HttpResponse> response =
            eng::HttpResponse::create(request.get(), true, 200, pngHead(side, side), "");
        CMWebSpriteManager::downloadCallback(&eng::HttpClient::instance(), response.get());
    }
    eng::BackgroundWorker::instance().waitUntilIdle();
    eng::Director::instance().stepFrame();
    if (manager.totalPixels > CMWebSpriteManager::kMaxPixels) fail("web pictures hold more pixels than allowed");
}

// The client as an earlier access answer left it.
void earlierAnswer(CrossMarketing& client) {
    client.badges = {CMBadge{"57", "http://h/i/57.png", "http://h/s/57"}};
    client.viewData.gameId = "12";
    client.viewData.type = "cp";
    client.viewData.storeUrl = "http://h/s/12";
    client.viewData.resourceUrls = {"http://h/r/12a.png"};
    client.interstitialInterval = 30;
    client.extraData = "{}";
}

struct Snapshot {
    std::string uuid;
    std::vector<CMBadge> badges;
    std::string viewGameId;
    int interstitialInterval = 0;
    std::string extraData;
    std::string uuidFile;

    static Snapshot of(const CrossMarketing& client) {
        return {client.uuid, client.badges, client.viewData.gameId, client.interstitialInterval, client.extraData,
                CrossMarketing::dataLoad(CrossMarketing::kUuidFile)};
    }
    bool operator==(const Snapshot& other) const {
        return uuid == other.uuid && badgesEqual(badges, other.badges) && viewGameId == other.viewGameId &&
               interstitialInterval == other.interstitialInterval && extraData == other.extraData &&
               uuidFile == other.uuidFile;
    }
    static bool badgesEqual(const std::vector<CMBadge>& a, const std::vector<CMBadge>& b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i].gameId != b[i].gameId || a[i].iconUrl != b[i].iconUrl || a[i].storeUrl != b[i].storeUrl)
                return false;
        return true;
    }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::FuzzWorld::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::FuzzWorld::reset();
    fuzz::FuzzBytes in(data, size);
    const uint8_t flags = in.byte();
    const long status = kStatuses[in.byte() % std::size(kStatuses)];
    const std::string body = in.rest();
    const bool access = flags & 1;
    const bool idHeld = flags & 2;

    CrossMarketing& client = *CrossMarketing::getInstance();
    client.gameId = "30719";
    client.serverUrl = "http://127.0.0.1:1";
    if (idHeld) {
        client.uuid = "u-held";
        CrossMarketing::dataSave(client.uuid, CrossMarketing::kUuidFile);
    }
    if (flags & 4) earlierAnswer(client);
    const Snapshot before = Snapshot::of(client);

    // As the HTTP client delivers an answer: the request it was sent with, the status, the body.
    eng::RefPtr<eng::HttpRequest> request = eng::HttpRequest::create();
    request->setUrl(client.getUrlV3() + (access ? "u-held/a" : "i/android/NO/host-id"));
    request->setResponseCallback(access ? CMHttpResponse::responceAccessLogging
                                        : CMHttpResponse::responceInstallLogging);
    const bool succeed = status >= 200 && status < 300;
    eng::RefPtr<eng::HttpResponse> response = eng::HttpResponse::create(
        request.get(), succeed, status, std::vector<uint8_t>(body.begin(), body.end()), succeed ? "" : "refused");
    request->getResponseCallback()(&eng::HttpClient::instance(), response.get());

    const Snapshot after = Snapshot::of(client);
    if (!succeed && !(after == before)) fail("a failed answer changed what the client holds");
    if (idHeld && after.uuid != before.uuid) fail("an installation id once held was replaced");
    if (!access && after.uuid != before.uuid && after.uuidFile != after.uuid)
        fail("a new installation id is not the one kept on disk");
    if (access && (after.uuid != before.uuid || after.uuidFile != before.uuidFile))
        fail("an access answer touched the installation id");
    if (after.uuid != before.uuid && !CrossMarketing::isUsableUuid(after.uuid))
        fail("an installation id that can bend the addresses was taken");
    if (client.viewData.resourceUrls.size() > CrossMarketing::kMaxPages) fail("a promotion kept too many pages");

    if (access && (flags & 8)) {
        eng::Scene* scene = eng::Scene::create();
        eng::Director::instance().runWithScene(scene);
        eng::Director::instance().stepFrame();
        if (client.createView(scene)) answerPictures(flags);
    }

    request = nullptr;
    response = nullptr;
    fuzz::FuzzWorld::tearDown();
    return 0;
}
