#pragma once

#include "crossmarketing/CMAdvertisingType.h"
#include "crossmarketing/CMBadge.h"
#include "crossmarketing/CMViewData.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace eng {
class HttpClient;
class HttpResponse;
class Menu;
class MenuItem;
class Node;
}  // namespace eng

class CMView;

// The client of the maker's promotion servers: it registers this installation, reports what the
// player saw and did, brings the promotions the title and game-over screens show, and keeps the
// spacing between interstitial ads that the servers prescribe. One client for the process, on
// the main thread; every request is a GET whose parameters are path pieces, every answer JSON.
class CrossMarketing {
public:
    using ResponseHandler = void (*)(eng::HttpClient* client, eng::HttpResponse* response);

    bool isDebug = false;          // talk to the development server instead of production
    std::string serverUrl;         // the chosen server's origin, without a trailing "/"
    std::string gameId;            // this game's number on the servers (decimal text)
    std::string uuid;              // this installation as the servers know it; empty until issued
    std::vector<CMBadge> badges;   // the badge pool of the last access answer
    CMViewData viewData;           // the promotion of the last access answer
    int interstitialInterval = kDefaultInterstitialInterval;  // seconds between interstitials; -1: none at all
    std::string extraData;         // the last access answer's extra data, as compact JSON text
    int64_t lastIntervalTime = 0;  // wall-clock second of the last interval check that passed
    bool viewShown = false;        // a promotion view has appeared; at most one per process
    CMView* view = nullptr;        // the view on screen now, if any (not owned: its parent holds it)

    static constexpr int kDefaultInterstitialInterval = 111;
    static constexpr int kViewZOrder = 100000000;  // above everything a screen holds
    static constexpr const char* kPlatform = "android";  // how the servers tell app stores apart
    // the installation's id, kept in the writable directory
    static constexpr const char* kUuidFile = "cmfile.cm";
    // the install referrer the store handed the host, kept until it has been reported
    static constexpr const char* kReferrerFile = "cmreferrer.cm";
    static constexpr const char* kReferrerReport = "saveReferrerData";  // the host's report, as recordings name it
    static constexpr std::size_t kJsonParseStack = 1024;  // bytes the parser starts with
    static constexpr int kMaxJsonDepth = 64;  // nesting beyond this is no answer of ours
    static constexpr std::size_t kMaxUuidLength = 128;  // a longer installation id is refused
    static constexpr std::size_t kMaxPages = 16;        // pages of one promotion; the rest are left out

    static CrossMarketing* getInstance();
    virtual ~CrossMarketing() = default;

    // the promotion view's pictures; getters give copies
    virtual std::string getStrCloseBtn() const { return strCloseBtn; }
    virtual void setStrCloseBtn(const std::string& name) { strCloseBtn = name; }
    virtual std::string getStrSelectBtn() const { return strSelectBtn; }
    virtual void setStrSelectBtn(const std::string& name) { strSelectBtn = name; }
    virtual std::string getStrNavigater() const { return strNavigater; }
    virtual void setStrNavigater(const std::string& name) { strNavigater = name; }

    // start: the product and the three pictures of the promotion view (close button, second
    // corner mark, page dots); the boot calls it once
    void initialize(const std::string& gameId, const std::string& closeImage, const std::string& selectImage,
                    const std::string& navigatorImage);
    void setDebugState(bool debug);
    void settingServerUrl();
    // Each title screen calls it: registers a new installation, or reports the access (once a
    // process) and a waiting referrer.
    void loginCrossmarketing();
    bool checkUUID() const { return !uuid.empty(); }
    // An id that goes into every later address as one path piece: letters, digits, '-', '_'
    // and '.', at most kMaxUuidLength, and neither "." nor "..".
    static bool isUsableUuid(const std::string& id);

    // addresses
    std::string urlV3() const;         // "/v3/l/<game>/"
    std::string getUrlV3() const;      // the server and urlV3
    std::string getUrlV3UUID() const;  // the same and "<uuid>/"

    // reports; all but the install need an installation id and do nothing without one
    void installLogging();
    void accessLogging();
    void referrerLogging();
    void loggingAdvertising(CMAdvertisingType type);
    static void cpClickLogging(const std::string& type, const std::string& id, int rid);
    static void cpExposeLogging(const std::string& type, const std::string& id, int rid);
    static void callHttpRequest(const std::string& url, ResponseHandler handler);

    // promotions
    bool createView(eng::Node* parent);  // the full-screen promotion, once a process
    void deleteView();
    // A menu holding one random badge of the pool, or null for an empty pool; `callback` runs
    // when its icon is there.
    eng::Menu* getRandomBadge(const std::function<void()>& callback);
    eng::MenuItem* getRandomBadgeItem(const std::function<void()>& callback);  // the same button alone
    std::string getExtraData() const { return extraData; }

    // interstitials: whether one may be shown now; a pass starts the next spacing
    bool checkIntervalTime();

    // files in the writable directory, raw bytes
    static std::string dataLoad(const std::string& name);  // empty when missing
    static void dataSave(const std::string& data, const std::string& name);

    // the host's install referrer; any thread, written on the main thread at the next frame
    static void saveReferrer(const std::string& referrer);

    // tests: back to a fresh process's client (the view, if any, is only forgotten)
    void resetForTests();

private:
    CrossMarketing() = default;

    std::string strCloseBtn;   // the promotion view's close button
    std::string strSelectBtn;  // its second corner mark
    std::string strNavigater;  // its page dots
};
