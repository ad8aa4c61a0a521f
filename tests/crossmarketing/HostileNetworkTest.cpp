#include "crossmarketing/CMWebSprite.h"
#include "crossmarketing/CrossMarketing.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/Menu.h"
#include "engine/Scene.h"
#include "support/PromoWorld.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// What each hostile server behaviour (tests/promo/promo_server.py) must come to: the request
// fails, the log says why in curl's or the decoder's words, and nothing of the answer is kept.
struct Behaviour {
    const char* name;        // the server's behaviour
    const char* clientLog;   // a piece of the log line when the promotion client meets it
    const char* pictureLog;  // the same when a downloaded picture meets it; "": the picture is sound
    bool slow;               // still sending after ten seconds of game time
};

const Behaviour kBehaviours[] = {
    {"reset", "Connection reset by peer", "Connection reset by peer", false},
    {"endless", "larger than 4194304 bytes", "larger than 4194304 bytes", false},
    {"trickle", "timed out", "timed out", true},
    {"redirect-loop", "Maximum (5) redirects followed", "Maximum (5) redirects followed", false},
    {"redirect-file", "Protocol \"file\" not supported", "Protocol \"file\" not supported", false},
    {"gzip-bomb", "larger than 4194304 bytes", "larger than 4194304 bytes", false},
    {"png-huge", "is no JSON of ours", "is 100000 x 100000, larger than 4096 on a side", false},
    {"png-inflate", "is no JSON of ours", "", false},
};

// The most the process may grow by while it meets one behaviour: the body cap (4 MB) twice over,
// with room for the decoder and the allocator. Each bomb would take 256 MB if it went off. Under
// the thread sanitizer every byte the program touches also touches about four bytes of the
// sanitizer's shadow, which the resident size counts too.
#if defined(__SANITIZE_THREAD__)
constexpr long kShadowFactor = 4;
#else
constexpr long kShadowFactor = 1;
#endif
constexpr long kMemoryBoundKb = 48 * 1024 * kShadowFactor;

// The game time a hostile exchange is given before it is waited for: ten seconds of frames.
constexpr int kFramesWhileSending = 600;

// one line of /proc/self/status, in kB
long statusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
    return -1;
}

// Starts a fresh peak of the resident set from here.
void resetPeakRss() { std::ofstream("/proc/self/clear_refs") << "5"; }

class HostileNetworkTest : public test::PromoWorld {
protected:
    using Tree = std::map<std::string, std::string>;  // relative path -> content ("<dir>" for a folder)

    Tree snapshot() const {
        Tree tree;
        for (const auto& entry : fs::recursive_directory_iterator(dataDir())) {
            std::string name = fs::relative(entry.path(), dataDir()).string();
            if (entry.is_directory()) {
                tree[name] = "<dir>";
            } else {
                std::ifstream file(entry.path(), std::ios::binary);
                std::ostringstream content;
                content << file.rdbuf();
                tree[name] = content.str();
            }
        }
        return tree;
    }

    // the promotion files and the picture folder: all the network may change
    static bool promotionOwned(const std::string& name) {
        std::string folder = CMWebSprite::kPictureFolder;  // "name/"
        return name == CrossMarketing::kUuidFile || name == CrossMarketing::kReferrerFile ||
               name + "/" == folder || name.rfind(folder, 0) == 0;
    }

    // Runs what `start` sends against the server and checks what every behaviour must leave:
    // frames step while the answer is under way, the process stays within its bound, the
    // answer is waited out, and nothing but the promotion's own files changed.
    void meet(const Behaviour& b, const std::function<void()>& start) {
        const Tree before = snapshot();
        long baseKb = statusKb("VmRSS:");
        resetPeakRss();

        int64_t firstFrame = frame();
        start();
        stepFrames(kFramesWhileSending);
        EXPECT_EQ(frame() - firstFrame, kFramesWhileSending);
        if (b.slow) {
            EXPECT_GT(eng::HttpClient::instance().pendingCount(), 0u)
                << "ten seconds of frames ran while the server was still sending";
        }
        ASSERT_TRUE(settle(30.0)) << "the answer was never given up on";
        stepFrames(2);

        long grownKb = statusKb("VmHWM:") - baseKb;
        EXPECT_LT(grownKb, kMemoryBoundKb) << "peak growth " << grownKb << " kB";

        const Tree after = snapshot();
        for (const auto& [name, content] : after) {
            auto old = before.find(name);
            if (old != before.end() && old->second == content) continue;
            EXPECT_TRUE(promotionOwned(name)) << name << " was written";
        }
        for (const auto& [name, content] : before)
            EXPECT_TRUE(after.count(name) || promotionOwned(name)) << name << " went missing";
    }
};

TEST_F(HostileNetworkTest, ThePromotionClientLogsEachHostileAnswerAndTakesNothingFromIt) {
    for (const Behaviour& b : kBehaviours) {
        SCOPED_TRACE(b.name);
        CrossMarketing::getInstance()->resetForTests();
        eng::HttpClient::instance().cancelAll();
        startServer(std::string("hostile-") + b.name);
        runScene();
        log().clear();
        writeDataFile(CrossMarketing::kUuidFile, "");  // a fresh installation: it asks for an id

        meet(b, [this] { initialize(); });

        EXPECT_EQ(CrossMarketing::getInstance()->uuid, "");
        EXPECT_EQ(dataFile(CrossMarketing::kUuidFile), "") << "no id is taken from a hostile answer";
        EXPECT_TRUE(log().contains(b.clientLog)) << "no line says \"" << b.clientLog << "\"";
        std::size_t installs = 0;
        for (const std::string& target : requests())
            if (target.rfind("/v3/", 0) == 0) ++installs;
        EXPECT_EQ(installs, 1u) << "one install request, not retried on its own";
    }
}

TEST_F(HostileNetworkTest, ADownloadedPictureFromAHostileServerIsRefusedAndNotKept) {
    for (const Behaviour& b : kBehaviours) {
        SCOPED_TRACE(b.name);
        eng::HttpClient::instance().cancelAll();
        startServer("default");
        eng::Scene* scene = runScene();
        log().clear();
        const std::string name = std::string(b.name) + ".png";
        int loads = 0;
        CMWebSprite* sprite = nullptr;

        meet(b, [&] {
            sprite = CMWebSprite::create(base() + "/hostile/" + b.name + "/" + name, [&loads] { ++loads; });
            scene->addChild(sprite);
        });

        if (*b.pictureLog) {
            EXPECT_EQ(loads, 0);
            EXPECT_EQ(sprite->getTexture(), nullptr);
            EXPECT_FALSE(fs::exists(dataDir() + "/" + CMWebSprite::kPictureFolder + name)) << "no local copy";
            EXPECT_TRUE(log().contains(b.pictureLog)) << "no line says \"" << b.pictureLog << "\"";
        } else {
            // The decoder stops at the rows the header declares and leaves the rest unpacked.
            EXPECT_EQ(loads, 1);
            EXPECT_EQ(sprite->getContentSize(), eng::Size(64, 64));
        }
    }
}

TEST_F(HostileNetworkTest, APromotionWhosePicturesAreAllHostileNeverShowsAndTheGameGoesOn) {
    startServer("hostile-pictures");
    writeDataFile(CrossMarketing::kUuidFile, "u-7");
    initialize();
    ASSERT_TRUE(settle());
    CrossMarketing& client = *CrossMarketing::getInstance();
    ASSERT_EQ(client.viewData.resourceUrls.size(), std::size(kBehaviours) - 1);
    eng::Scene* scene = runScene();
    log().clear();

    // Every download at once: the bombs and the endless body are under way side by side.
    meet(Behaviour{"every picture at once", "", "", true}, [&] {
        ASSERT_TRUE(client.createView(nullptr));
        eng::Menu* badge = client.getRandomBadge([] {});
        ASSERT_NE(badge, nullptr);
        scene->addChild(badge);
    });

    EXPECT_FALSE(client.viewShown) << "no page arrived";
    for (const Behaviour& b : kBehaviours) {
        if (*b.pictureLog) {
            EXPECT_TRUE(log().contains(b.pictureLog)) << b.name;
        }
    }
    EXPECT_FALSE(fs::exists(dataDir() + "/" + CMWebSprite::kPictureFolder)) << "no picture was kept";
    client.deleteView();
    stepSeconds(1.0);
}

}  // namespace
