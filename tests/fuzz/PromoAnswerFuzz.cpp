// The promotion server's answers, as the HTTP client hands them to the promotion client's
// install and access handlers: any status, any body. Whatever the server says, the game must not
// crash, a failed answer must change nothing, and an installation id once held must stay.
//
// Input: a byte of flags (bit 0: access answer, else install; bit 1: an id is held already;
// bit 2: an earlier access answer left a pool and a promotion), a byte picking the status, then
// the body.

#include "FuzzWorld.h"

#include "crossmarketing/CMHttpResponse.h"
#include "crossmarketing/CrossMarketing.h"
#include "engine/HttpClient.h"
#include "engine/HttpRequest.h"
#include "engine/HttpResponse.h"
#include "engine/RefPtr.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr long kStatuses[] = {200, 201, 204, 206, 299, 0, 100, 301, 304, 400, 404, 429, 500, 503, 999, -1};

void fail(const char* what) {
    std::fprintf(stderr, "PromoAnswerFuzz: %s\n", what);
    std::abort();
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

    request = nullptr;
    response = nullptr;
    fuzz::FuzzWorld::tearDown();
    return 0;
}
