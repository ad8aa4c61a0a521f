/*
 * Builds the addresses of the promotion requests and sends each one with a CMHttpResponse handler,
 * which takes the answer. Control starts in initialize, which must set the server and the game
 * number before it logs in, because both go into the addresses. The login then either registers
 * the installation or takes the stored id into uuid, and checkUUID holds back the other reports
 * and the promotion view until that id is in memory. Two small files carry the id and the install
 * referrer from one run to the next. The view and the badges draw on viewData and badges, which
 * this code only reads or resets.
 */
#include "crossmarketing/CrossMarketing.h"

#include "app/DeploymentSettings.h"
#include "app/GameEvents.h"
#include "crossmarketing/CMDeviceCommunicator.h"
#include "crossmarketing/CMHttpResponse.h"
#include "crossmarketing/CMView.h"
#include "crossmarketing/CMWebSprite.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/HttpRequest.h"
#include "engine/JniHelper.h"
#include "engine/Log.h"
#include "engine/MainThreadQueue.h"
#include "engine/OutsideWorld.h"
#include "engine/Menu.h"
#include "engine/MenuItemSprite.h"
#include "engine/Random.h"
#include "engine/RefPtr.h"
#include "engine/Scene.h"
#include "engine/WallClock.h"

#include <cctype>
#include <charconv>
#include <climits>

namespace {

// The referrer goes into the query as the store wrote it, so the servers can read its own
// separators; only bytes that cannot stand in an address at all are escaped, and "#", which
// would cut the rest of the referrer off as a fragment.
std::string escapeForQuery(const std::string& text) {
    // Each escaped byte becomes "%" and two hex digits, the high half first: a space (0x20) gives
    // "%20", and the two bytes of a UTF-8 "é" give "%C3%A9". A "%" already in the text passes
    // unchanged, so a referrer that arrives escaped is not escaped twice.
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (c <= 0x20 || c >= 0x7F || c == '#') {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// The servers' addresses use one letter for a kind, so "reward" gives "r". An empty word gives an
// empty string, since substr accepts position 0 even there.
std::string firstLetter(const std::string& word) { return word.substr(0, 1); }

// The whole text must be one decimal number that fits an int. "42" gives 42, while "", "42a" and
// "3000000000" give kInvalidTag. Parsing into a long long first lets a value beyond int be
// recognised by the range check instead of being cut by the cast.
int tagForGameId(const std::string& gameId) {
    long long value = 0;
    auto [end, error] = std::from_chars(gameId.data(), gameId.data() + gameId.size(), value);
    if (error != std::errc() || end != gameId.data() + gameId.size() || value < INT_MIN || value > INT_MAX)
        return eng::Node::kInvalidTag;
    return static_cast<int>(value);
}

}  // namespace

CrossMarketing* CrossMarketing::getInstance() {
    // Lives until the process ends: promotion answers may arrive while scenes are torn down.
    static auto* client = new CrossMarketing();
    return client;
}

// ---------------------------------------------------------------- start

void CrossMarketing::initialize(const std::string& gameId_, const std::string& closeImage,
                                const std::string& selectImage, const std::string& navigatorImage) {
    // The server must be chosen before the login below, which builds addresses from serverUrl and
    // gameId.
    settingServerUrl();
    gameId = gameId_;
    setStrCloseBtn(closeImage);
    setStrSelectBtn(selectImage);
    setStrNavigater(navigatorImage);
    loginCrossmarketing();
}

void CrossMarketing::setDebugState(bool debug) {
    isDebug = debug;
    // serverUrl is worked out from isDebug only when asked, so a change of the flag has to be
    // followed by this call to reach the next request.
    settingServerUrl();
}

void CrossMarketing::settingServerUrl() { serverUrl = DeploymentSettings::promotionServerUrl(isDebug); }

// Safe to repeat, as the title screens do. With a stored id, the first call of a process takes it
// into uuid and reports the access; later calls find uuid set and only look for a waiting
// referrer.
void CrossMarketing::loginCrossmarketing() {
    std::string stored = dataLoad(kUuidFile);
    if (!stored.empty() && !isUsableUuid(stored)) {
        // Kept by an older client or damaged: asking for a new one is the only way back.
        ENG_LOG("CrossMarketing: the stored installation id is unusable; registering again");
        stored.clear();
    }
    if (stored.empty()) {
        // Without a usable stored id the one in memory is dropped too, so checkUUID keeps the
        // other reports back until a new id has been issued.
        uuid.clear();
        installLogging();
        return;
    }
    // Sent only with an id already in memory: on the first login of a process the referrer
    // waits for the next one.
    referrerLogging();
    if (uuid.empty()) {
        // uuid must be set before accessLogging, which returns at once without it and needs it for
        // its address.
        uuid = stored;
        accessLogging();
    }
}

// ---------------------------------------------------------------- addresses

bool CrossMarketing::isUsableUuid(const std::string& id) {
    // The names "." and ".." pass the character test below but mean "this directory" and "the
    // parent directory" in an address path, so they would change the path instead of standing in
    // it as an id.
    if (id.empty() || id.size() > kMaxUuidLength || id == "." || id == "..") return false;
    // The loop variable is unsigned because std::isalnum is undefined for negative values, which a
    // plain char may hold for bytes above 0x7F.
    for (unsigned char c : id)
        if (!std::isalnum(c) && c != '-' && c != '_' && c != '.') return false;
    return true;
}

std::string CrossMarketing::urlV3() const { return "/v3/l/" + gameId + "/"; }

std::string CrossMarketing::getUrlV3() const { return serverUrl + urlV3(); }

// With game "7" and id "abc" the result is the server's origin followed by "/v3/l/7/abc/". It ends
// in "/", so callers append their own piece directly.
std::string CrossMarketing::getUrlV3UUID() const { return serverUrl + urlV3() + uuid + "/"; }

// ---------------------------------------------------------------- reports

void CrossMarketing::installLogging() {
    // The path carries platform, country and device id in this order, under the game's address
    // rather than the installation's, because no uuid exists yet.
    std::string country = CMDeviceCommunicator::getCountryCode();
    std::string deviceId = CMDeviceCommunicator::getDeviceUniqueID();
    if (deviceId.empty()) return;  // nothing to register the installation by
    callHttpRequest(getUrlV3() + "i/" + kPlatform + "/" + country + "/" + deviceId,
                    CMHttpResponse::responceInstallLogging);
}

void CrossMarketing::accessLogging() {
    if (!checkUUID()) return;
    callHttpRequest(getUrlV3UUID() + "a", CMHttpResponse::responceAccessLogging);
}

void CrossMarketing::referrerLogging() {
    if (!checkUUID()) return;
    // An empty file counts as no referrer, which is how the empty text written after sending marks
    // the referrer as done.
    std::string referrer = dataLoad(kReferrerFile);
    if (referrer.empty()) return;
    callHttpRequest(getUrlV3UUID() + "r?referrer=" + escapeForQuery(referrer), CMHttpResponse::responceReferrerLogging);
    // Reported once, whatever the answer.
    dataSave("", kReferrerFile);
}

void CrossMarketing::loggingAdvertising(CMAdvertisingType type) {
    if (!checkUUID()) return;
    // The address ends in "ad/r" for a reward ad and "ad/i" for every other type.
    std::string kind = type == CMAdvertisingType::reward ? "reward" : "interstitial";
    callHttpRequest(getUrlV3UUID() + "ad/" + firstLetter(kind), CMHttpResponse::responceAdvertisingLogging);
}

// Static, so that button callbacks can report without holding the client. The kind shrinks to its
// first letter: "bedge" with id "5" and rid 0 ends the address with "c/b/5?rid=0".
void CrossMarketing::cpClickLogging(const std::string& type, const std::string& id, int rid) {
    CrossMarketing* client = getInstance();
    if (!client->checkUUID()) return;
    callHttpRequest(client->getUrlV3UUID() + "c/" + firstLetter(type) + "/" + id + "?rid=" + std::to_string(rid),
                    CMHttpResponse::responceCpClickLogging);
}

void CrossMarketing::cpExposeLogging(const std::string& type, const std::string& id, int rid) {
    CrossMarketing* client = getInstance();
    if (!client->checkUUID()) return;
    callHttpRequest(client->getUrlV3UUID() + "e/" + firstLetter(type) + "/" + id + "?rid=" + std::to_string(rid),
                    CMHttpResponse::responceCpExposeLogging);
}

void CrossMarketing::callHttpRequest(const std::string& url, ResponseHandler handler) {
    eng::HttpRequest* request = eng::HttpRequest::create();
    if (!request) return;
    request->setRequestType(eng::HttpRequest::Type::Get);
    request->setUrl(url);
    request->setResponseCallback(handler);
    // The client holds the request until its answer; the pool lets go of ours.
    eng::HttpClient::instance().send(request);
}

// ---------------------------------------------------------------- promotions

bool CrossMarketing::createView(eng::Node* parent) {
    // A view needs an installation id and a promotion with a game number, and must not have
    // appeared before. viewShown is tested rather than view, so a promotion that was closed does
    // not come back.
    if (!checkUUID() || viewData.gameId.empty() || viewShown) return false;
    if (!parent) parent = eng::Director::instance().getRunningScene();
    if (!parent) {
        ENG_LOG("CrossMarketing: no screen to show the promotion on");
        return false;
    }
    CMView* made = CMView::create(viewData);
    if (!made) return false;
    parent->addChild(made, kViewZOrder);
    // Only a plain pointer: the parent keeps the view alive, and deleteView is the way to take it
    // down from here.
    view = made;
    cpExposeLogging(viewData.type, viewData.gameId, viewData.rid);
    GameEvents::record(GameEvents::kPromotionExposed, viewData.rid);
    return true;
}

void CrossMarketing::deleteView() {
    if (!view) return;
    CMView* leaving = view;
    // The pointer is cleared before the removal, which may destroy the view, so nothing that runs
    // during it finds the leaving view here. A second call returns at the top.
    view = nullptr;
    leaving->removeFromParent();
}

eng::Menu* CrossMarketing::getRandomBadge(const std::function<void()>& callback) {
    if (badges.empty()) return nullptr;
    // The badge is copied, and the click callback below captures that copy, so a button goes on
    // working when the pool is replaced. With three badges the index runs from 0 to 2.
    const CMBadge badge = badges[static_cast<std::size_t>(eng::randomInt(0, static_cast<int>(badges.size()) - 1))];
    CMWebSprite* icon = CMWebSprite::create(badge.iconUrl, callback);
    if (!icon) return nullptr;
    eng::MenuItemSprite* item = eng::MenuItemSprite::create(icon, nullptr, nullptr, [badge](eng::Ref*) {
        cpClickLogging("bedge", badge.gameId, 0);
        CMDeviceCommunicator::callUrl(badge.storeUrl);
    });
    if (!item) return nullptr;
    // Tag and name let the button be traced back to its badge: the game number as tag, the store
    // address as name.
    item->setTag(tagForGameId(badge.gameId));
    item->setName(badge.storeUrl);
    item->setPosition(0.0f, 0.0f);
    eng::Menu* menu = eng::Menu::createWithItem(item);
    if (!menu) return nullptr;
    menu->setPosition(0.0f, 0.0f);
    return menu;
}

eng::MenuItem* CrossMarketing::getRandomBadgeItem(const std::function<void()>& callback) {
    eng::Menu* menu = getRandomBadge(callback);
    if (!menu || menu->getChildren().empty()) return nullptr;
    // The RefPtr keeps the item alive once the menu, which may have been its only other holder,
    // lets go of it.
    eng::RefPtr<eng::Node> item = menu->getChildren().front();
    // Its icon may still be on its way: the item keeps its callbacks and actions.
    item->removeFromParent(false);
    // Retain with autorelease hands the item to the caller: when the RefPtr ends at the return,
    // the pool's reference still holds it, so the caller must add it to a parent or retain it
    // before the pool is drained.
    item->retain();
    item->autorelease();
    return static_cast<eng::MenuItem*>(item.get());
}

// ---------------------------------------------------------------- interstitials

bool CrossMarketing::checkIntervalTime() {
    int64_t now = eng::WallClock::nowSeconds();
    // With the default of 111, a check 110 seconds after the last pass fails and one at 111
    // passes. A failed check leaves lastIntervalTime alone, so asking often does not push the next
    // ad back.
    if (interstitialInterval == -1 || now - lastIntervalTime < interstitialInterval) return false;
    lastIntervalTime = now;
    return true;
}

// ---------------------------------------------------------------- files

std::string CrossMarketing::dataLoad(const std::string& name) {
    eng::FileUtils& files = eng::FileUtils::instance();
    std::string path = files.getWritablePath() + name;
    if (!files.isFileExist(path)) return "";  // nothing stored yet: no news worth a log line
    // An unreadable file gives the same empty text as a missing one.
    return files.getStringFromFile(path).value_or("");
}

void CrossMarketing::dataSave(const std::string& data, const std::string& name) {
    eng::FileUtils& files = eng::FileUtils::instance();
    std::string path = files.getWritablePath() + name;
    if (!files.writeStringToFile(data, path)) ENG_LOG("CrossMarketing: %s could not be written", path.c_str());
}

void CrossMarketing::saveReferrer(const std::string& referrer) {
    // The writable directory is the main thread's to know; the host may call from any thread.
    eng::MainThreadQueue::instance().post([referrer] {
        // The referrer is reported to OutsideWorld under the name recordings use, and then stored
        // for referrerLogging to send at a later login.
        eng::OutsideWorld::reported(kReferrerReport, referrer);
        dataSave(referrer, kReferrerFile);
    });
}

// ---------------------------------------------------------------- tests

void CrossMarketing::resetForTests() {
    // Only memory is reset. The id and referrer files stay, so a login after this still finds
    // them.
    isDebug = false;
    serverUrl.clear();
    gameId.clear();
    uuid.clear();
    badges.clear();
    viewData = CMViewData{};
    interstitialInterval = kDefaultInterstitialInterval;
    extraData.clear();
    lastIntervalTime = 0;
    viewShown = false;
    view = nullptr;
    strCloseBtn.clear();
    strSelectBtn.clear();
    strNavigater.clear();
}

// The host's install referrer.
ENG_JNI_EXPORT void Java_com_vornic_crossmarketing_CrossMarketing_saveReferrerData(eng::JniEnvHandle env,
                                                                                    eng::JniObjectHandle,
                                                                                    eng::JniObjectHandle referrer) {
    if (!referrer) {
        ENG_LOG("CrossMarketing: the host handed over no install referrer");
        return;
    }
    // The text is converted here, on the calling thread, because a JNI environment and its local
    // references belong to that thread and must not travel into the queued task.
    CrossMarketing::saveReferrer(eng::JniHelper::jstringToString(env, referrer));
}
