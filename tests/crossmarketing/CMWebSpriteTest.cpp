/*
 * Checks how a web sprite gets its picture, from a download or from a local copy, and what happens
 * when neither can be shown. show() creates a sprite, puts it in the running scene and counts its
 * load callbacks; settle() then waits for the downloads, and the tests compare counters, sizes,
 * pixels and files on disk. A local copy needs no request, but it is unpacked by the background
 * worker and appears at the next frame, so those tests wait for the worker first and step a frame
 * after. The second fixture turns the network off and plants the copies itself.
 */
#include "crossmarketing/CMWebSprite.h"

#include "crossmarketing/CMWebSpriteManager.h"
#include "engine/Director.h"
#include "engine/BackgroundWorker.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/KeyValueStore.h"
#include "engine/RefPtr.h"
#include "engine/Scene.h"
#include "engine/Texture.h"
#include "support/PromoWorld.h"
#include "support/TestImage.h"
#include "support/TestWorld.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class CMWebSpriteTest : public test::PromoWorld {
protected:
    void SetUp() override {
        test::PromoWorld::SetUp();
        startServer("default");
        scene_ = runScene();
    }

    // A sprite on screen, counting its callbacks.
    CMWebSprite* show(const std::string& url, int& loads) {
        // The callback keeps a reference to the counter, so the counter has to stay in place for
        // as long as the sprite may still load.
        CMWebSprite* sprite = CMWebSprite::create(url, [&loads] { ++loads; });
        // The scene's reference keeps the sprite alive once the pool has let go of it.
        scene_->addChild(sprite);
        return sprite;
    }
    std::string picture(const std::string& path) const { return base() + path; }
    std::string localCopy(const std::string& name) const {
        return dataDir() + "/" + CMWebSprite::kPictureFolder + name;
    }
    // Names are relative to the data directory and include the folder, so they compare directly
    // with kPictureFolder plus a local file name.
    std::set<std::string> filesInDataDir() const {
        std::set<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(dataDir()))
            if (entry.is_regular_file()) names.insert(fs::relative(entry.path(), dataDir()).string());
        return names;
    }
    static std::vector<uint8_t> pixel(const CMWebSprite* sprite) {
        // Needs a sprite that has its texture, so settle() and a finished load come first. The
        // four bytes are red, green, blue and alpha.
        const uint8_t* p = sprite->getTexture()->pixelAt(0, 0);
        return {p[0], p[1], p[2], p[3]};
    }

    eng::Scene* scene_ = nullptr;  // running
};

TEST_F(CMWebSpriteTest, ASecondSpriteForTheSameAddressUsesTheLocalCopyOnTheNextFrame) {
    const std::string url = picture("/img/40x30/ff0000/shared.png");
    int firstLoads = 0, secondLoads = 0;
    CMWebSprite* first = show(url, firstLoads);
    EXPECT_EQ(first->getTexture(), nullptr) << "empty until the download arrives";
    ASSERT_TRUE(settle());
    EXPECT_EQ(firstLoads, 1);
    EXPECT_EQ(first->getContentSize(), eng::Size(40, 30));
    EXPECT_TRUE(eng::FileUtils::instance().isFileExist(localCopy(CMWebSprite::localFileName(url))));

    CMWebSprite* second = show(url, secondLoads);
    EXPECT_EQ(secondLoads, 0) << "the copy is unpacked off the frame and shown at the next";
    // Waiting for the worker is not enough by itself: the unpacked picture is handed to the sprite
    // when a frame runs.
    eng::BackgroundWorker::instance().waitUntilIdle();
    stepFrames(1);
    EXPECT_EQ(second->getContentSize(), eng::Size(40, 30));
    EXPECT_EQ(secondLoads, 1);
    // Further frames would reveal a callback that fires again for a picture already shown.
    stepFrames(10);
    EXPECT_EQ(secondLoads, 1);
    EXPECT_EQ(requests().size(), 1u) << "downloaded once";
}

TEST_F(CMWebSpriteTest, TwoDownloadsAtOnceGetTheirOwnTagsAndPictures) {
    // Read before the sprites are made, because each creation takes the next number as its name.
    int next = CMWebSpriteManager::getInstance()->nextIndex;
    int redLoads = 0, greenLoads = 0;
    CMWebSprite* red = show(picture("/img/10x20/ff0000/red.png"), redLoads);
    CMWebSprite* green = show(picture("/img/30x40/00ff00/green.png"), greenLoads);
    EXPECT_EQ(red->getName(), std::to_string(next));
    EXPECT_EQ(green->getName(), std::to_string(next + 1));
    ASSERT_TRUE(settle());
    EXPECT_EQ(redLoads, 1);
    EXPECT_EQ(greenLoads, 1);
    // Size and colour both differ between the two pictures, so answers delivered to the wrong
    // sprite could not pass.
    EXPECT_EQ(red->getContentSize(), eng::Size(10, 20));
    EXPECT_EQ(green->getContentSize(), eng::Size(30, 40));
    EXPECT_EQ(pixel(red), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(green), (std::vector<uint8_t>{0, 255, 0, 255}));
}

TEST_F(CMWebSpriteTest, ASpriteDestroyedBeforeItsPictureArrivesGetsNothing) {
    bool called = false;
    {
        // Two references exist at first, this one and the pool's, and both have to go before the
        // sprite is destroyed with its download still open.
        eng::RefPtr<CMWebSprite> doomed = CMWebSprite::create(picture("/img/8x8/0000ff/doomed.png"), [&called] {
            called = true;
        });
        stepFrames(1);  // the pool lets go; the last reference goes with this scope
    }
    // A reference to the manager's own list, not a copy, so it shows the survivor that is added
    // after this line.
    auto& listed = CMWebSpriteManager::getInstance()->sprites;
    int loads = 0;
    CMWebSprite* survivor = show(picture("/img/8x8/0000ff/survivor.png"), loads);
    EXPECT_EQ(listed, std::vector<CMWebSprite*>{survivor});
    // Waits for both downloads; the survivor's callback shows that pictures were being delivered
    // while the destroyed sprite's stayed silent.
    ASSERT_TRUE(settle());
    EXPECT_FALSE(called);
    EXPECT_EQ(loads, 1);
}

// Two addresses that end alike are two pictures: each has a copy of its own, named by the
// whole address with the picture's extension, and a query or a ".." names no file.
TEST_F(CMWebSpriteTest, TheLocalCopyIsKeyedByTheWholeAddress) {
    struct Case {
        std::string url;
        std::string extension;  // what the name ends with
    };
    // A name is sixteen characters and then the extension of the address's last piece, if that is
    // a picture's. For b.JPG/ the closing slash is dropped and the letters are lowered, giving 16
    // + 4 = 20 characters ending in .jpg. For a.png/b the last piece is b, so nothing is added.
    const Case cases[] = {
        {"http://h/a/b.png", ".png"},   {"http://h/c/b.png", ".png"},     {"http://h/a/b.png?v=2", ".png"},
        {"http://h/a/b.JPG/", ".jpg"},  {"http://h/a/b.jpeg#x", ".jpeg"}, {"http://h/x/..", ""},
        {"http://h/a/b.png/../../../preferences.txt", ""}, {"http://h/a.png/b", ""},
    };
    std::set<std::string> names;
    for (const Case& c : cases) {
        const std::string name = CMWebSprite::localFileName(c.url);
        EXPECT_EQ(name, CMWebSprite::localFileName(c.url)) << "the same name every time";
        EXPECT_EQ(name.size(), 16 + c.extension.size()) << c.url;
        EXPECT_EQ(name.substr(16), c.extension) << c.url;
        // The permitted characters include no slash, so a name cannot lead out of the picture
        // folder.
        EXPECT_EQ(name.find_first_not_of("0123456789abcdef.pngjpe"), std::string::npos) << name;
        names.insert(name);
    }
    // Eight addresses give eight names, so the same path with and without ?v=2 keeps separate
    // copies.
    EXPECT_EQ(names.size(), std::size(cases));
    EXPECT_EQ(CMWebSprite::localFileName(""), "");

    int firstLoads = 0, secondLoads = 0;
    show(picture("/img/12x12/ff00ff/same.png"), firstLoads);
    show(picture("/img/12x12/00ff00/same.png"), secondLoads);
    ASSERT_TRUE(settle());
    EXPECT_EQ(firstLoads, 1);
    EXPECT_EQ(secondLoads, 1);
    // The second sprite had to download as well, although its address ends in the same file name.
    EXPECT_EQ(requests().size(), 2u);
    for (const char* path : {"/img/12x12/ff00ff/same.png", "/img/12x12/00ff00/same.png"})
        EXPECT_TRUE(eng::FileUtils::instance().isFileExist(localCopy(CMWebSprite::localFileName(picture(path)))))
            << path;
}

TEST_F(CMWebSpriteTest, NoAddressCanOverwriteTheGamesOwnFiles) {
    const std::vector<std::string> precious = {"save.sqlite", "cmfile.cm", "cmreferrer.cm",
                                               eng::KeyValueStore::kFileName};
    for (const std::string& name : precious) writeDataFile(name, "precious " + name);
    // Taken after the game's files are written and before any sprite exists, so that whatever is
    // added later comes from the sprites.
    const std::set<std::string> before = filesInDataDir();

    std::vector<std::string> urls;
    for (const std::string& name : precious) urls.push_back(picture("/img/8x8/0000ff/" + name));
    urls.push_back(picture("/img/8x8/0000ff/x/.."));  // the address's own last piece names no file
    // Sized in full beforehand, because the callbacks hold references to the elements and a
    // growing vector would move them.
    std::vector<int> loads(urls.size(), 0);
    for (std::size_t i = 0; i < urls.size(); ++i) show(urls[i], loads[i]);
    ASSERT_TRUE(settle());

    // Each picture is shown even though most of these addresses end in no picture extension; the
    // extension affects the copy's name and not the loading.
    for (std::size_t i = 0; i < urls.size(); ++i) EXPECT_EQ(loads[i], 1) << urls[i];
    for (const std::string& name : precious) {
        EXPECT_EQ(dataFile(name), "precious " + name);
    }
    std::set<std::string> added;
    for (const std::string& name : filesInDataDir())
        if (!before.count(name)) added.insert(name);
    std::set<std::string> copies;
    for (const std::string& url : urls) copies.insert(CMWebSprite::kPictureFolder + CMWebSprite::localFileName(url));
    // Equality works both ways: no stray file appeared, and no address went without its copy.
    EXPECT_EQ(added, copies) << "nothing but the copies, all in their folder";
}

TEST_F(CMWebSpriteTest, PicturesThatCannotBeShownLeaveTheSpriteEmptyAndSilent) {
    struct Case {
        std::string url;
        bool shown;
    };
    // The limit is tested on each side separately: 4097 is refused as a width and as a height,
    // while a width of 4096 is still shown.
    const Case cases[] = {
        {picture("/missing/gone.png"), false},
        {picture("/notimage/words.png"), false},
        {picture("/img/4097x1/ff0000/too_wide.png"), false},
        {picture("/img/1x4097/ff0000/too_tall.png"), false},
        {test::PromoWorld::kNowhere + std::string("/img/8x8/ff0000/nowhere.png"), false},
        {picture("/img/4096x1/ff0000/widest.png"), true},
    };
    std::vector<int> loads(std::size(cases), 0);
    std::vector<CMWebSprite*> sprites;
    for (std::size_t i = 0; i < std::size(cases); ++i) sprites.push_back(show(cases[i].url, loads[i]));
    ASSERT_TRUE(settle());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(loads[i], c.shown ? 1 : 0) << c.url;
        EXPECT_EQ(sprites[i]->getTexture() != nullptr, c.shown) << c.url;
        // A refused picture leaves no copy behind either, so a later sprite for the address would
        // not find it on disk.
        EXPECT_EQ(eng::FileUtils::instance().isFileExist(localCopy(CMWebSprite::localFileName(c.url))), c.shown)
            << c.url;
    }
    EXPECT_TRUE(log().contains("larger than 4096"));
}

// Local copies without the network: what the writable directory holds is shown or refused at once.
class CMWebSpriteLocalCopyTest : public test::TestWorld {
protected:
    void SetUp() override {
        test::TestWorld::SetUp();
        // With the network off, a picture that appears can have come from the planted copy alone.
        eng::HttpClient::instance().setNetworkEnabled(false);
    }
    void TearDown() override {
        // The client is shared by the whole process, so the setting would carry over into later
        // tests if it were not put back.
        eng::HttpClient::instance().setNetworkEnabled(true);
        test::TestWorld::TearDown();
    }
};

TEST_F(CMWebSpriteLocalCopyTest, IsReadUnderTheSameBoundsAsADownload) {
    // A copy whose head passes for a small JPEG while the rest is a picture of another format,
    // wider than any download may be.
    const std::string masked = std::string("\xff\xd8\xff\xc0\x01\x11\x08\x01\x10\x01\x10") +
                               R"(<svg xmlns="http://www.w3.org/2000/svg" width="4100" height="2"></svg>)";
    const std::string folder = dataDir() + "/" + CMWebSprite::kPictureFolder;
    eng::FileUtils& files = eng::FileUtils::instance();
    // The folder has to exist before the copies can be written into it.
    ASSERT_TRUE(files.createDirectory(folder));
    const std::string maskedUrl = "http://promo.invalid/img/masked.png", fineUrl = "http://promo.invalid/img/fine.png";
    // Stored under the name the sprite will work out from the same address; under another name the
    // copy would not be found.
    ASSERT_TRUE(files.writeStringToFile(masked, folder + CMWebSprite::localFileName(maskedUrl)));
    auto fine = test::testImageBytes(6, 4, {0, 0, 255, 255});
    ASSERT_TRUE(files.writeDataToFile(fine, folder + CMWebSprite::localFileName(fineUrl)));

    eng::Scene* scene = eng::Scene::create();
    eng::Director::instance().runWithScene(scene);
    int maskedLoads = 0, fineLoads = 0;
    CMWebSprite* refused = CMWebSprite::create(maskedUrl, [&maskedLoads] { ++maskedLoads; });
    CMWebSprite* shown = CMWebSprite::create(fineUrl, [&fineLoads] { ++fineLoads; });
    scene->addChild(refused);
    scene->addChild(shown);
    // Both copies go through the worker, so after this wait a single frame settles the refused one
    // and the shown one alike.
    eng::BackgroundWorker::instance().waitUntilIdle();
    stepFrames(1);
    // The picture behind the head is 4100 wide, over the limit of 4096, so a check that went by
    // the head alone would let it through.
    EXPECT_EQ(refused->getTexture(), nullptr) << "the copy is refused and the picture asked for again";
    EXPECT_EQ(maskedLoads, 0);
    ASSERT_NE(shown->getTexture(), nullptr);
    EXPECT_EQ(shown->getContentSize(), eng::Size(6, 4));
    EXPECT_EQ(fineLoads, 1);
}

}  // namespace
