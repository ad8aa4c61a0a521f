/*
 * Runs the cross-marketing client against a test server whose behaviour is chosen by a scenario
 * name, then compares the request paths that arrived with what the client holds in memory and in
 * its id and referrer files. A typical test starts the server, prepares the files, calls
 * initialize(), which logs in by itself, and waits with settle() until the exchanges are over. The
 * client is a singleton, so a test that goes through several scenarios calls resetForTests()
 * between them, or one case would see what the last one learnt. Path numbering, badges, page
 * limits and interstitial spacing are checked with the values the scenarios serve.
 */
#include "crossmarketing/CrossMarketing.h"

#include "engine/HttpClient.h"
#include "engine/Menu.h"
#include "engine/MenuItemSprite.h"
#include "engine/Scene.h"
#include "engine/WallClock.h"
#include "support/PromoWorld.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using Paths = std::vector<std::string>;

// The one path expected while the client holds no installation id. Once it has one, that id
// follows the number directly, as in /v3/l/30719/u-7/a.
constexpr const char* kInstall = "/v3/l/30719/i/android/NO/host-id";
// Compared as text, so the member order, the missing blanks and the spelling 2.5 have to come
// through the client as well as the values.
constexpr const char* kExtraData = R"({"banner":[1,2.5,"three"],"on":true})";

// The fixture is built anew for each test, so the count of requests already seen starts at zero,
// while the client behind client() is one shared object.
class CrossMarketingTest : public test::PromoWorld {
protected:
    CrossMarketing& client() { return *CrossMarketing::getInstance(); }

    // An installation that registered in an earlier run.
    void storedId(const std::string& id) { writeDataFile(CrossMarketing::kUuidFile, id); }

    // What reached the server since the last call.
    Paths newRequests() {
        // requests() gives the whole list each time, and seen_ marks how far it was read. The min
        // keeps the start inside the list if it has become shorter: with 3 seen and 1 present the
        // result is empty and the mark drops to 1.
        Paths all = requests();
        Paths fresh(all.begin() + static_cast<std::ptrdiff_t>(std::min(seen_, all.size())), all.end());
        seen_ = all.size();
        return fresh;
    }

    // These are the values the client has before any access answer, with the spacing at its
    // built-in 111 seconds. The id is left to the caller, because it may be known while nothing
    // else is.
    void expectNothingLearnt() {
        EXPECT_TRUE(client().badges.empty());
        EXPECT_EQ(client().viewData.gameId, "");
        EXPECT_TRUE(client().viewData.resourceUrls.empty());
        EXPECT_EQ(client().interstitialInterval, CrossMarketing::kDefaultInterstitialInterval);
        EXPECT_EQ(client().extraData, "");
    }

private:
    std::size_t seen_ = 0;  // requests already looked at
};

// ---------------------------------------------------------------- the request table

TEST_F(CrossMarketingTest, EveryReportGoesToItsOwnPath) {
    startServer("default");
    storedId("u-7");
    writeDataFile(CrossMarketing::kReferrerFile, "utm_source=store&utm_medium=promo");
    initialize();
    ASSERT_TRUE(settle());
    EXPECT_EQ(newRequests(), Paths{"/v3/l/30719/u-7/a"}) << "the first login of a run holds no id yet for the referrer";

    // The rows share one client and build on each other, so their order matters: the first login
    // reports the referrer and empties it, which is why the second sends nothing. Neither sends
    // another /a, as access was already reported in this run.
    struct Row {
        const char* what;
        std::function<void()> action;
        Paths paths;
    };
    // The kind passed in turns into a letter of the path: "bedge" gives b and "cp" gives c, after
    // c/ for a click or e/ for an exposure. The rid is sent even when it is 0.
    const Row rows[] = {
        {"a later login", [this] { client().loginCrossmarketing(); },
         {"/v3/l/30719/u-7/r?referrer=utm_source=store&utm_medium=promo"}},
        {"a login with the referrer reported", [this] { client().loginCrossmarketing(); }, {}},
        {"a rewarded video", [this] { client().loggingAdvertising(CMAdvertisingType::reward); },
         {"/v3/l/30719/u-7/ad/r"}},
        {"an interstitial", [this] { client().loggingAdvertising(CMAdvertisingType::interstitial); },
         {"/v3/l/30719/u-7/ad/i"}},
        {"a badge click", [] { CrossMarketing::cpClickLogging("bedge", "57", 0); }, {"/v3/l/30719/u-7/c/b/57?rid=0"}},
        {"a promotion shown", [] { CrossMarketing::cpExposeLogging("cp", "12", 7); }, {"/v3/l/30719/u-7/e/c/12?rid=7"}},
    };
    for (const Row& row : rows) {
        row.action();
        // Waiting after each action ties the requests to the row that caused them.
        ASSERT_TRUE(settle()) << row.what;
        EXPECT_EQ(newRequests(), row.paths) << row.what;
    }
}

TEST_F(CrossMarketingTest, AFreshInstallationRegistersThenReportsItsAccessAndReferrer) {
    startServer("default");
    writeDataFile(CrossMarketing::kReferrerFile, "ref=1");
    initialize();
    ASSERT_TRUE(settle());
    Paths paths = requests();
    ASSERT_EQ(paths.size(), 3u);
    // The install has to come first, since the two reports carry the id from its answer.
    EXPECT_EQ(paths[0], kInstall);
    // Their order of arrival is not fixed, so they are sorted, which puts /a before /r.
    std::sort(paths.begin() + 1, paths.end());  // sent together after the install answer
    EXPECT_EQ(paths[1], "/v3/l/30719/u-1/a");
    EXPECT_EQ(paths[2], "/v3/l/30719/u-1/r?referrer=ref=1");
    EXPECT_EQ(client().uuid, "u-1");
    EXPECT_EQ(dataFile(CrossMarketing::kUuidFile), "u-1");
    // With a stored id the referrer waits for a second login. Here the install answer supplies the
    // id, so the referrer goes out in the first round and its file is emptied.
    EXPECT_EQ(dataFile(CrossMarketing::kReferrerFile), "");
    EXPECT_EQ(client().badges.size(), 2u);
}

TEST_F(CrossMarketingTest, WithoutAnIdOnlyInstallRequestsGoUntilAnAnswerArrives) {
    startServer("install-fails");
    writeDataFile(CrossMarketing::kReferrerFile, "ref=1");
    initialize();
    // A second login, on top of the one inside initialize(). Without an id each login sends its
    // own install request, even while another is on its way, hence two below.
    client().loginCrossmarketing();
    ASSERT_TRUE(settle());
    EXPECT_EQ(newRequests(), (Paths{kInstall, kInstall}));
    client().loginCrossmarketing();
    client().loggingAdvertising(CMAdvertisingType::reward);
    CrossMarketing::cpClickLogging("bedge", "57", 0);
    ASSERT_TRUE(settle());
    EXPECT_EQ(newRequests(), Paths{kInstall}) << "the next login tries again; reports wait for an id";
    EXPECT_EQ(client().uuid, "");
    EXPECT_EQ(dataFile(CrossMarketing::kUuidFile), "");
    // The referrer stays on file until a login that holds an id can report it.
    EXPECT_EQ(dataFile(CrossMarketing::kReferrerFile), "ref=1");
}

TEST_F(CrossMarketingTest, AnInstallAnswerForAnInstallationWithAnIdChangesNothing) {
    startServer("default");
    initialize();
    client().uuid = "u-held";  // an id arrived while the install request was on its way
    ASSERT_TRUE(settle());
    // The id in memory decides, not the empty file: the answer neither replaces it nor sets off an
    // access report.
    EXPECT_EQ(requests(), Paths{kInstall});
    EXPECT_EQ(client().uuid, "u-held");
    EXPECT_EQ(dataFile(CrossMarketing::kUuidFile), "") << "nothing written";
}

TEST_F(CrossMarketingTest, TwoInstallAnswersLeaveTheFirstIdAndOneAccess) {
    startServer("default");
    initialize();
    client().loginCrossmarketing();
    ASSERT_TRUE(settle());
    const std::string id = client().uuid;
    // Both requests are under way together and either answer may come first, so u-1 and u-2 are
    // both right. What counts is that the later answer changes nothing.
    ASSERT_TRUE(id == "u-1" || id == "u-2") << id;
    EXPECT_EQ(dataFile(CrossMarketing::kUuidFile), id);
    Paths paths = requests();
    EXPECT_EQ(std::count(paths.begin(), paths.end(), kInstall), 2);
    // An install path ends in d, so a final a picks out the access reports.
    EXPECT_EQ(std::count_if(paths.begin(), paths.end(), [](const std::string& p) { return p.back() == 'a'; }), 1);
    EXPECT_NE(std::find(paths.begin(), paths.end(), "/v3/l/30719/" + id + "/a"), paths.end());
}

// The installation id becomes a piece of every later address and is kept in a file: only
// URL-safe ids of a sane length are taken, from the server and from the file alike.
TEST_F(CrossMarketingTest, AnInstallationIdThatCouldBendTheAddressesIsRefused) {
    struct Case {
        std::string id;
        bool usable;
    };
    // The length limit is tried from both sides: 128 characters pass and 129 do not. Dots may
    // stand inside an id, as in Ab9_.-, but . and .. alone are steps in a path. CR LF would begin
    // a new header line, and / ? and % would change how the address is read.
    const Case cases[] = {
        {"u-1", true},          {"Ab9_.-", true},        {std::string(128, 'a'), true},
        {std::string(129, 'a'), false}, {"../../x", false}, {"..", false}, {".", false}, {"", false},
        {"u\r\nX: 1", false}, {"u 1", false},          {"u%2F", false}, {"u?a=1", false}, {"u/1", false},
    };
    for (const Case& c : cases) EXPECT_EQ(CrossMarketing::isUsableUuid(c.id), c.usable) << c.id;

    // From the server: not kept, and the next login registers again.
    startServer("install-id-climbs");
    initialize();
    ASSERT_TRUE(settle());
    EXPECT_EQ(client().uuid, "");
    EXPECT_EQ(dataFile(CrossMarketing::kUuidFile), "");
    EXPECT_TRUE(log().contains("refused"));
    client().loginCrossmarketing();
    ASSERT_TRUE(settle());
    // One install from initialize() and one from the login after it: a refused id leaves the
    // client as if it had received none.
    EXPECT_EQ(newRequests(), (Paths{kInstall, kInstall}));

    // From the file: as if there were none.
    client().resetForTests();
    startServer("default");
    // The line end makes the whole id unusable; it is not trimmed off. The server then hands out
    // u-1 as well, so only the install at the front of the requests shows that the stored text was
    // turned down.
    storedId("u-1\r\n");
    initialize();
    ASSERT_TRUE(settle());
    EXPECT_EQ(requests().front(), kInstall);
    EXPECT_EQ(client().uuid, "u-1");
    EXPECT_EQ(dataFile(CrossMarketing::kUuidFile), "u-1");
}

// A promotion shows at most kMaxPages pages; the rest are left out with a log line.
TEST_F(CrossMarketingTest, APromotionKeepsItsFirstSixteenPages) {
    startServer("many-pages");
    storedId("u-7");
    initialize();
    ASSERT_TRUE(settle());
    const Paths& pages = client().viewData.resourceUrls;
    ASSERT_EQ(pages.size(), CrossMarketing::kMaxPages);
    EXPECT_EQ(pages.front(), base() + "/img/8x8/336699/page_0.png");
    // Pages are numbered from 0, so page_15 is the sixteenth.
    EXPECT_EQ(pages.back(), base() + "/img/8x8/336699/page_15.png");
    EXPECT_TRUE(log().contains("the promotion has 25 pages; the first 16 are shown"));
}

TEST_F(CrossMarketingTest, AnEmptyDeviceIdSendsNoInstall) {
    startServer("default");
    // Has to happen before initialize(), because the first login would already send the device id
    // in its install request.
    hostCall(kCalls, "setDeviceId", "(Ljava/lang/String;)V", {std::string()});
    initialize();
    ASSERT_TRUE(settle());
    EXPECT_TRUE(requests().empty());
}

TEST_F(CrossMarketingTest, TheReferrerIsEmptiedRightAfterItsReportAndGoesOutAsTheStoreWroteIt) {
    struct Case {
        const char* scenario;
        std::string referrer;
        std::string query;  // as it reaches the server
    };
    // In the first case %41 is neither decoded to A nor escaped again to %2541, and + stays as it
    // is. In the second, bytes above 7F are escaped one by one. The last shows that a failing
    // answer does not bring the referrer back.
    const Case cases[] = {
        {"default", "utm_source=store&utm_medium=cpc&x=%41+b", "utm_source=store&utm_medium=cpc&x=%41+b"},
        // only what cannot stand in an address is escaped, and "#", which would end it
        {"default", "a b#c\x01\x7f\xC3\xA9", "a%20b%23c%01%7F%C3%A9"},
        {"status-500", "whatever=the+answer", "whatever=the+answer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario + (" " + c.referrer));
        client().resetForTests();
        startServer(c.scenario);
        newRequests();
        storedId("u-7");
        initialize();
        // Written after initialize(), so the explicit login below is the one that reports it.
        writeDataFile(CrossMarketing::kReferrerFile, c.referrer);
        client().loginCrossmarketing();
        EXPECT_EQ(dataFile(CrossMarketing::kReferrerFile), "") << "emptied before any answer";
        ASSERT_TRUE(settle());
        Paths paths = requests();
        EXPECT_NE(std::find(paths.begin(), paths.end(), "/v3/l/30719/u-7/r?referrer=" + c.query), paths.end())
            << ::testing::PrintToString(paths);
        // Finds the file empty, so the number of requests must stay the same.
        client().loginCrossmarketing();
        ASSERT_TRUE(settle());
        EXPECT_EQ(requests().size(), paths.size()) << "reported once";
    }
}

// ---------------------------------------------------------------- access answers

TEST_F(CrossMarketingTest, AnAccessAnswerIsTakenMemberByMemberOnlyWhereTheTypesAreRight) {
    struct Case {
        const char* scenario;
        std::size_t badges;
        std::string promotion;  // viewData.gameId
        int rid;
        int interval;
        std::string extraData;
    };
    // A missing or mistyped rid falls back to 0 and the promotion is still taken. An empty pool is
    // still a pool, so the rest of that answer counts, and an interval of -1 is kept as it is. 111
    // is the built-in spacing, left standing where no interval was taken.
    const Case cases[] = {
        {"default", 2, "12", 7, 30, kExtraData},
        {"no-rid", 2, "12", 0, 30, kExtraData},
        {"wrong-rid", 2, "12", 0, 30, kExtraData},
        {"empty-badge-pool", 0, "12", 7, 30, kExtraData},
        {"interval-minus-one", 2, "12", 7, -1, kExtraData},
        // without a pool nothing of the answer is taken
        {"no-badge-pool", 0, "", 0, 111, ""},
        {"wrong-pool-type", 0, "", 0, 111, ""},
        // badges lacking a member are left out; a promotion lacking one is not taken at all
        {"wrong-types", 1, "", 0, 111, ""},
        {"wrong-cp-members", 2, "", 0, 111, kExtraData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        // Without the reset, promotion 12 from an earlier case could still be there when
        // no-badge-pool takes nothing, and the check would fail for the wrong reason.
        client().resetForTests();
        startServer(c.scenario);
        storedId("u-7");
        initialize();
        ASSERT_TRUE(settle());
        EXPECT_EQ(client().badges.size(), c.badges);
        EXPECT_EQ(client().viewData.gameId, c.promotion);
        EXPECT_EQ(client().viewData.rid, c.rid);
        EXPECT_EQ(client().interstitialInterval, c.interval);
        EXPECT_EQ(client().getExtraData(), c.extraData);
    }
}

TEST_F(CrossMarketingTest, TheBadgesAndThePromotionKeepTheServersOrderAndText) {
    startServer("three-pages");
    storedId("u-7");
    initialize();
    ASSERT_TRUE(settle());
    ASSERT_EQ(client().badges.size(), 2u);
    EXPECT_EQ(client().badges[0].gameId, "57");
    EXPECT_EQ(client().badges[0].iconUrl, base() + "/img/64x48/ff0000/badge_57.png");
    EXPECT_EQ(client().badges[0].storeUrl, "https://store.example.com/app/57");
    EXPECT_EQ(client().badges[1].gameId, "58");
    const CMViewData& view = client().viewData;
    EXPECT_EQ(view.type, "cp");
    EXPECT_EQ(view.storeUrl, "https://store.example.com/app/12");
    // Comparing whole lists checks the number and the order of the pages along with their
    // addresses.
    EXPECT_EQ(view.resourceUrls, (Paths{base() + "/img/600x900/3366cc/cp_page_1.png",
                                        base() + "/img/600x900/cc6633/cp_page_2.png",
                                        base() + "/img/600x900/33cc66/cp_page_3.png"}));
}

TEST_F(CrossMarketingTest, HostileAnswersChangeNothingAndTheGameGoesOn) {
    const char* scenarios[] = {"status-500", "not-json",    "truncated",       "flood", "flood-declared",
                               "hang",       "root-array", "deep-nesting",    "deep-extra-data"};
    // Tight limits make the hang scenario fail within the time that settle(20.0) allows.
    eng::HttpClient::instance().setTimeouts(500, 1000);
    for (const char* scenario : scenarios) {
        SCOPED_TRACE(scenario);
        // a fresh installation: no id may be taken from the answer
        client().resetForTests();
        // Drops exchanges left from the previous scenario, so no late answer reaches the client
        // just reset.
        eng::HttpClient::instance().cancelAll();
        startServer(scenario);
        // The previous round stored u-7. With an id on file the client would go straight to the
        // access report, and the install answer would not be tried.
        writeDataFile(CrossMarketing::kUuidFile, "");
        initialize();
        ASSERT_TRUE(settle(20.0));
        EXPECT_EQ(client().uuid, "");
        EXPECT_EQ(dataFile(CrossMarketing::kUuidFile), "");
        expectNothingLearnt();

        // a known installation: nothing of the access answer may be taken
        client().resetForTests();
        storedId("u-7");
        initialize();
        // Taken before settle(), which may step frames of its own, so the check asks for at least
        // 5 frames and not exactly 5.
        int64_t before = frame();
        ASSERT_TRUE(settle(20.0));
        EXPECT_EQ(client().uuid, "u-7");
        expectNothingLearnt();
        stepFrames(5);
        EXPECT_GE(frame() - before, 5);
    }
}

// ---------------------------------------------------------------- interstitial spacing

TEST_F(CrossMarketingTest, TheIntervalCheckPassesFirstThenOnlyOnceTheSpacingIsOver) {
    struct Check {
        int64_t second;  // after the world's pinned clock
        bool passes;
    };
    struct Case {
        const char* scenario;  // "" = no answer: the built-in spacing
        std::vector<Check> checks;
    };
    // A passing check restarts the spacing and a refused one does not: with 111 seconds, the
    // refusal at 110 does not delay the pass at 111, and the next pass comes at 222. A spacing of
    // 0 passes every time, even within one second, while -1 refuses even the first check.
    const Case cases[] = {
        {"", {{0, true}, {0, false}, {110, false}, {111, true}, {221, false}, {222, true}}},
        {"default", {{0, true}, {29, false}, {30, true}, {30, false}, {60, true}}},
        {"interval-zero", {{0, true}, {0, true}, {0, true}, {1, true}}},
        {"interval-minus-one", {{0, false}, {1, false}, {100000, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        // Also forgets the last pass. Otherwise the check at +0 would be measured from a later
        // second of the case before.
        client().resetForTests();
        if (*c.scenario) {
            startServer(c.scenario);
            storedId("u-7");
            initialize();
            ASSERT_TRUE(settle());
        }
        for (const Check& check : c.checks) {
            // Moving the clock by hand makes even +100000 s cost no waiting.
            eng::WallClock::setOverride(kClock + check.second);
            EXPECT_EQ(client().checkIntervalTime(), check.passes) << "at +" << check.second << " s";
        }
    }
}

// ---------------------------------------------------------------- badges

TEST_F(CrossMarketingTest, ABadgeTapReportsTheBadgeAndOpensItsStorePage) {
    startServer("default");
    storedId("u-7");
    initialize();
    ASSERT_TRUE(settle());
    eng::Scene* scene = runScene();
    int loaded = 0;
    eng::Menu* menu = client().getRandomBadge([&loaded] { ++loaded; });
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->getChildrenCount(), 1u);
    auto* item = dynamic_cast<eng::MenuItemSprite*>(menu->getChildren().front());
    ASSERT_NE(item, nullptr);
    // The pick is random, so the id is read back from the item's tag and the later expectations
    // are built from it.
    const std::string id = std::to_string(item->getTag());
    ASSERT_TRUE(id == "57" || id == "58") << id;
    EXPECT_EQ(item->getName(), "https://store.example.com/app/" + id);
    EXPECT_EQ(item->getPosition(), eng::Vec2(0, 0));
    menu->setPosition(300, 400);
    scene->addChild(menu);
    ASSERT_TRUE(settle());
    EXPECT_EQ(loaded, 1) << "the icon arrived";
    EXPECT_EQ(item->getNormalImage()->getContentSize(), eng::Size(64, 48));
    // Clears the host calls and requests made so far, so that only those of the tap are compared.
    takeCalls();
    newRequests();

    // 10 and 5 away from the menu at 300, 400, which is well inside the 64 x 48 icon.
    tap({310, 405});
    ASSERT_TRUE(settle());
    // The click carries rid 0, although the promotion in the same answer has rid 7.
    EXPECT_EQ(newRequests(), Paths{"/v3/l/30719/u-7/c/b/" + id + "?rid=0"});
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"callUrl(https://store.example.com/app/" + id + ")"});
}

TEST_F(CrossMarketingTest, ABadgeItemStandsAloneAndAnEmptyPoolGivesNone) {
    // Before any answer the pool is empty and both calls return null, so callers have to check the
    // result.
    EXPECT_EQ(client().getRandomBadge({}), nullptr);
    EXPECT_EQ(client().getRandomBadgeItem({}), nullptr);

    startServer("default");
    storedId("u-7");
    initialize();
    ASSERT_TRUE(settle());
    int loaded = 0;
    eng::MenuItem* item = client().getRandomBadgeItem([&loaded] { ++loaded; });
    ASSERT_NE(item, nullptr);
    // Unlike getRandomBadge(), this gives the item without a menu around it, and the caller places
    // it in a scene.
    EXPECT_EQ(item->getParent(), nullptr);
    runScene()->addChild(item);
    ASSERT_TRUE(settle());
    EXPECT_EQ(loaded, 1);
}

}  // namespace
