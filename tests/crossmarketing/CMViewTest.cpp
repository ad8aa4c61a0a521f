/*
 * Plays touches and frames against the promotion view and compares page positions, opacities,
 * server requests and host calls with worked numbers. promotion() starts the server, stores an id
 * and runs a scene; shown() builds on it, creating the view, waiting until it is open and dropping
 * the traffic made so far. A test then acts through tap(), swipe() or single touch calls and reads
 * newRequests() and takeCalls(), which give what came since the last reading. The view is reached
 * through the client's pointer, which turns null when the view closes or leaves with its screen.
 */
#include "crossmarketing/CMView.h"

#include "crossmarketing/CMWebSprite.h"
#include "crossmarketing/CMWebSpriteManager.h"
#include "crossmarketing/CrossMarketing.h"
#include "engine/Director.h"
#include "engine/LayerColor.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "support/PromoWorld.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using eng::Vec2;
using Paths = std::vector<std::string>;

constexpr Vec2 kMiddle{621, 1104};  // the screen's centre, where the current page sits
// The u-7 in the path is the id that promotion() writes to the uuid file, so the two have to
// change together.
constexpr const char* kClick = "/v3/l/30719/u-7/c/c/12?rid=7";
constexpr const char* kStore = "callUrl(https://store.example.com/app/12)";

class CMViewTest : public test::PromoWorld {
protected:
    CrossMarketing& client() { return *CrossMarketing::getInstance(); }
    CMView* view() { return client().view; }

    // The promotion of `scenario` learnt from an access answer and a title screen running.
    void promotion(const std::string& scenario) {
        startServer(scenario);
        // The id has to be on disk before initialize(), because the access request sent from there
        // carries it in its path.
        writeDataFile(CrossMarketing::kUuidFile, "u-7");
        initialize();
        ASSERT_TRUE(settle());
        scene_ = runScene();
    }
    // ... and its view up, open and still.
    void shown(const std::string& scenario) {
        promotion(scenario);
        ASSERT_TRUE(client().createView(nullptr));
        ASSERT_TRUE(settle());
        ASSERT_TRUE(client().viewShown);
        // Lets the opening animation run out, so that positions and opacities read afterwards are
        // resting values.
        stepSeconds(1.0);
        takeCalls();
        // Moves the mark past the access, picture and exposure requests, leaving newRequests() to
        // report what the test itself causes.
        seen_ = requests().size();
    }
    Paths newRequests() {
        // Requests still under way have to be in the list before it is cut, or they would turn up
        // in the next call's answer.
        EXPECT_TRUE(settle());
        Paths all = requests();
        // The min keeps the start inside the list even if it is shorter than the mark; the result
        // is then empty.
        Paths fresh(all.begin() + static_cast<std::ptrdiff_t>(std::min(seen_, all.size())), all.end());
        seen_ = all.size();
        return fresh;
    }
    // A finger that goes down, moves to `to` and lifts there, a frame per step; then the pages settle.
    void swipe(Vec2 from, Vec2 to) {
        touchBegan(from);
        stepFrames(1);
        // Two moves are needed, because the one that starts a drag does not carry the pages; the
        // second one does.
        touchMoved((from + to) * 0.5f);
        stepFrames(1);
        touchMoved(to);
        stepFrames(1);
        touchEnded(to);
        stepFrames(1);
        stepSeconds(0.5);
    }
    std::vector<float> pageXs() {
        std::vector<float> xs;
        for (CMWebSprite* page : view()->pages) xs.push_back(page->getPositionX());
        return xs;
    }
    // Compares addresses and does not read the node, so a test can ask about a view after
    // deleteView() has let go of it.
    bool inScene(const eng::Node* node) const {
        const auto& children = scene_->getChildren();
        return std::find(children.begin(), children.end(), node) != children.end();
    }

    eng::Scene* scene_ = nullptr;  // the title screen's stand-in
    std::size_t seen_ = 0;          // requests already looked at
};

TEST_F(CMViewTest, AViewIsOfferedOnlyWithAnIdAndAPromotionAndOnlyOncePerProcess) {
    startServer("no-badge-pool");
    scene_ = runScene();
    EXPECT_FALSE(client().createView(scene_)) << "no id yet";
    writeDataFile(CrossMarketing::kUuidFile, "u-7");
    initialize();
    ASSERT_TRUE(settle());
    EXPECT_FALSE(client().createView(scene_)) << "an access answer without a promotion";
    // The access request is the one that initialize() made, so neither refused createView() sent
    // an exposure.
    EXPECT_EQ(requests(), Paths{"/v3/l/30719/u-7/a"}) << "nothing reported";
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
}

// Twenty pages of 2048 x 2048: the first sixteen are asked for, and only as many are unpacked as
// fit in the pixels all web pictures may hold together; the rest stay empty.
TEST_F(CMViewTest, APromotionOfHugePagesHoldsNoMorePixelsThanAllowed) {
    promotion("huge-pages");
    ASSERT_EQ(client().viewData.resourceUrls.size(), CrossMarketing::kMaxPages);
    ASSERT_TRUE(client().createView(nullptr));
    ASSERT_TRUE(settle(60.0));
    int shown = 0;
    for (CMWebSprite* page : view()->pages) shown += page->getTexture() != nullptr;
    // A page takes 2048 * 2048 = 4194304 pixels, and the whole division counts how many of them
    // fit under the limit.
    EXPECT_EQ(shown, CMWebSpriteManager::kMaxPixels / (2048 * 2048));
    EXPECT_LE(CMWebSpriteManager::getInstance()->totalPixels, CMWebSpriteManager::kMaxPixels);
    // Zero pixels left means the pages that did fit used the limit up exactly, so it is a whole
    // multiple of one page.
    EXPECT_TRUE(log().contains("does not fit in the 0 pixels left for web pictures"));
}

TEST_F(CMViewTest, TheViewGoesOnTopReportsItsExposureAndShowsWhenItsPicturesAreThere) {
    promotion("default");
    seen_ = requests().size();
    ASSERT_TRUE(client().createView(nullptr));
    ASSERT_NE(view(), nullptr);
    EXPECT_TRUE(inScene(view())) << "the running scene holds it";
    EXPECT_EQ(view()->getLocalZOrder(), CrossMarketing::kViewZOrder);
    EXPECT_EQ(view()->getPosition(), kMiddle);
    // Checked before the first settle(), while the picture cannot have been put on screen yet.
    EXPECT_FALSE(view()->pages[0]->isVisible()) << "hidden while its picture is on its way";
    EXPECT_EQ(view()->background->getOpacity(), 0);

    Paths reported = newRequests();
    std::sort(reported.begin(), reported.end());  // sent together
    EXPECT_EQ(reported, (Paths{"/img/600x900/3366cc/cp_page_1.png", "/v3/l/30719/u-7/e/c/12?rid=7"}));
    EXPECT_TRUE(client().viewShown);
    stepSeconds(0.6);
    EXPECT_TRUE(view()->pages[0]->isVisible());
    EXPECT_EQ(view()->background->getOpacity(), CMView::kBackgroundOpacity);
    EXPECT_FLOAT_EQ(view()->root->getScale(), 1.0f);
    // the corner marks sit at the picture's top corners once its size is known
    const eng::Node* close = view()->closeButtons[0];
    // Measured from the lower left corner of the 600 by 900 picture, which puts the mark at (538,
    // 830).
    EXPECT_EQ(close->getPosition(), Vec2(600 - 62, 900 - 70));

    EXPECT_FALSE(client().createView(nullptr)) << "once a process";
    EXPECT_EQ(newRequests(), Paths{}) << "and the refusal reports nothing";
}

TEST_F(CMViewTest, OnePageHasNoDotsDoesNotDragAndATapOpensTheStore) {
    shown("default");
    EXPECT_FALSE(view()->showDots);
    EXPECT_FALSE(view()->dots[0]->isVisible());
    touchBegan(kMiddle);
    stepFrames(1);
    // The moves go far beyond the 50 pixels that would start a drag among several pages, so it is
    // the single page that holds the view still.
    for (float x : {700.0f, 900.0f, 1100.0f}) {
        touchMoved({x, kMiddle.y});
        stepFrames(1);
    }
    EXPECT_FALSE(view()->dragging);
    EXPECT_EQ(pageXs(), std::vector<float>{0.0f});
    touchEnded({1100, kMiddle.y});
    stepSeconds(0.5);
    EXPECT_EQ(pageXs(), std::vector<float>{0.0f}) << "one page has nowhere to go";
    EXPECT_EQ(newRequests(), Paths{}) << "a swipe is no tap";

    // Lands at (721, 904), inside the picture, which spans x 321 to 921 and y 654 to 1554, and
    // well away from the close mark.
    tap(kMiddle + Vec2(100, -200));
    EXPECT_EQ(newRequests(), Paths{kClick});
    EXPECT_EQ(takeCalls(), std::vector<std::string>{kStore});
}

TEST_F(CMViewTest, ThreePagesPutTheirDotsAroundTheMiddle) {
    shown("three-pages");
    EXPECT_TRUE(view()->showDots);
    std::vector<Vec2> dots;
    std::vector<int> opacities;
    for (const eng::Sprite* dot : view()->dots) {
        EXPECT_TRUE(dot->isVisible());
        dots.push_back(dot->getPosition());
        opacities.push_back(dot->getOpacity());
    }
    // The dots are 84 apart and centred on the view: with three of them, dot k stands at (k - 1) *
    // 84.
    EXPECT_EQ(dots, (std::vector<Vec2>{{-84, -810}, {0, -810}, {84, -810}}));
    EXPECT_EQ(opacities, (std::vector<int>{255, 89, 89}));
    // Neighbouring pages are 1306 apart, which is the 1242 of the screen's width and 64 more.
    EXPECT_EQ(pageXs(), (std::vector<float>{0, 1306, 2612}));
    EXPECT_EQ(view()->pages[1]->getOpacity(), 0);
}

TEST_F(CMViewTest, ASwipeTurnsOnePageOnlyBeyondThreeTenthsOfTheScreen) {
    shown("three-pages");
    // With a width of 1242 this is about 372.6. The steps start or end at x = 0, so the travel is
    // t itself with no rounding from a subtraction, and the exact limit can be tested.
    const float t = CMView::kSwipeFraction * eng::Director::instance().getVisibleSize().width;
    struct Step {
        const char* what;
        Vec2 from, to;
        int current;
    };
    // The rows run in order on one view, each starting from the page the row before it left. A row
    // put in or moved changes what the later ones must expect.
    const Step steps[] = {
        {"exactly three tenths to the left", {t, 1000}, {0, 1000}, 0},
        {"a pixel more", {t + 1, 1000}, {0, 1000}, 1},
        {"and again", {t + 1, 1000}, {0, 1000}, 2},
        {"beyond the last page", {1200, 1000}, {0, 1000}, 2},
        {"exactly three tenths to the right", {0, 1000}, {t, 1000}, 2},
        {"a pixel more to the right", {0, 1000}, {t + 1, 1000}, 1},
        {"a long way to the right", {0, 1000}, {1200, 1000}, 0},
        {"before the first page", {0, 1000}, {1200, 1000}, 0},
    };
    for (const Step& step : steps) {
        swipe(step.from, step.to);
        EXPECT_EQ(view()->current, step.current) << step.what;
        std::vector<float> settled;
        // The current page rests at 0 and the others keep their distance: with page 2 current, the
        // three stand at -2612, -1306 and 0.
        for (int k = 0; k < 3; ++k) settled.push_back(static_cast<float>(k - step.current) * 1306.0f);
        EXPECT_EQ(pageXs(), settled) << step.what;
        EXPECT_EQ(view()->dots[static_cast<std::size_t>(step.current)]->getOpacity(), 255) << step.what;
        EXPECT_EQ(view()->pages[static_cast<std::size_t>(step.current)]->getOpacity(), 255) << step.what;
    }
    EXPECT_EQ(newRequests(), Paths{}) << "no swipe was a tap";
}

TEST_F(CMViewTest, FiftyPixelsOfMovementDoNotStartADragFiftyOneDo) {
    shown("three-pages");
    touchBegan({600, 1000});
    stepFrames(1);
    touchMoved({650, 1000});
    stepFrames(1);
    EXPECT_FALSE(view()->dragging);
    EXPECT_EQ(pageXs()[0], 0.0f);
    touchMoved({651, 1000});
    stepFrames(1);
    EXPECT_TRUE(view()->dragging);
    EXPECT_EQ(pageXs()[0], 0.0f) << "the move that starts the drag does not carry the pages yet";
    touchMoved({700, 1000});
    stepFrames(1);
    // The pages follow the finger from where the drag began, not from where it went down: 700 -
    // 651 = 49, added to 0, 1306 and 2612.
    EXPECT_EQ(pageXs(), (std::vector<float>{49, 1355, 2661}));
    // The page fades with its distance from the middle: 1 - 49 / 1242 is about 0.9605, times 255
    // is 244.9, and the cast cuts that to 244.
    EXPECT_EQ(view()->pages[0]->getOpacity(), static_cast<uint8_t>((1.0f - 49.0f / 1242.0f) * 255.0f));
    touchCancelled({700, 1000});  // a cancelled finger settles like a lifted one
    stepSeconds(0.5);
    EXPECT_FALSE(view()->dragging);
    // The whole travel was 100 pixels, short of the three tenths that turn a page, so the pages
    // slide back.
    EXPECT_EQ(pageXs(), (std::vector<float>{0, 1306, 2612}));
}

TEST_F(CMViewTest, ALiftWithinFortyNinePixelsOfTheStartIsATapFiftyIsNot) {
    shown("default");
    struct Case {
        float travel;
        bool tap;
    };
    for (const Case& c : {Case{0, true}, Case{49, true}, Case{-49, true}, Case{50, false}, Case{-50, false}}) {
        touchBegan({500, 1104});
        stepFrames(1);
        // No move is sent in between, so the distance between the down and the lift alone decides.
        // All the lifts, from 450 to 550, stay on the picture.
        touchEnded({500 + c.travel, 1104});
        stepSeconds(0.5);
        EXPECT_EQ(newRequests(), c.tap ? Paths{kClick} : Paths{}) << c.travel;
        EXPECT_EQ(takeCalls(), c.tap ? std::vector<std::string>{kStore} : std::vector<std::string>{}) << c.travel;
    }
}

TEST_F(CMViewTest, ATapOffThePicturesOrOnAPageStillSlidingDoesNothing) {
    shown("three-pages");
    tap({621, 100});  // below the page
    EXPECT_EQ(newRequests(), Paths{});

    swipe({800, 1000}, {100, 1000});
    ASSERT_EQ(view()->current, 1);
    // back to the first page, and a tap while it is still sliding in
    touchBegan({100, 1000});
    stepFrames(1);
    touchMoved({450, 1000});
    stepFrames(1);
    touchMoved({800, 1000});
    stepFrames(1);
    touchEnded({800, 1000});
    stepFrames(1);
    // The current page changes at the lift, before the slide has ended, so this value alone does
    // not tell that the page is in place.
    ASSERT_EQ(view()->current, 0);
    touchBegan(kMiddle);
    stepFrames(1);
    touchEnded(kMiddle);
    stepFrames(1);
    // Page 0 was at -1306 and the drag carried it 800 - 450 = 350 to -956, from where it slides
    // in. Three frames after the lift it is still more than 9 pixels short, which is why the tap
    // was ignored.
    EXPECT_LT(pageXs()[0], -9.0f);
    EXPECT_EQ(newRequests(), Paths{});
    stepSeconds(0.5);
    tap(kMiddle);
    EXPECT_EQ(newRequests(), Paths{kClick}) << "once it is in place";
}

TEST_F(CMViewTest, TheCloseButtonShutsTheViewAndTheClientForgetsIt) {
    shown("default");
    CMView* closing = view();
    // Holds the view beyond its removal from the scene, so that its final scale and opacity can
    // still be read; release() below pairs with it.
    closing->retain();
    // the close button's centre: the page's top-right corner, 62 in and 70 down
    tap(kMiddle + Vec2(300 - 62, 450 - 70));
    // The client drops its pointer at once, while the view itself stays in the scene until the
    // closing animation ends.
    EXPECT_EQ(view(), nullptr);
    EXPECT_FALSE(closing->touchActive);
    EXPECT_EQ(newRequests(), Paths{}) << "closing is no click";
    EXPECT_TRUE(takeCalls().empty());
    stepSeconds(0.6);
    EXPECT_FALSE(inScene(closing));
    EXPECT_EQ(closing->background->getOpacity(), 0);
    EXPECT_FLOAT_EQ(closing->root->getScale(), 0.0f);
    closing->release();
    EXPECT_FALSE(client().createView(nullptr));
}

TEST_F(CMViewTest, DeleteViewAndALeavingScreenTakeTheViewAway) {
    shown("default");
    CMView* leaving = view();
    client().deleteView();
    EXPECT_EQ(view(), nullptr);
    EXPECT_FALSE(inScene(leaving));
    client().deleteView();  // nothing left to delete

    // viewShown is what makes createView() refuse a second view, so clearing it allows another one
    // in the same process.
    client().viewShown = false;  // a second promotion, on a screen that goes without deleting it
    ASSERT_TRUE(client().createView(scene_));
    ASSERT_NE(view(), nullptr);
    eng::Director::instance().replaceScene(eng::Scene::create());
    // Frames have to run for the new scene to take over and the old one to take its view along.
    stepFrames(2);
    EXPECT_EQ(view(), nullptr) << "the client does not keep a view that is gone";
    client().deleteView();
}

TEST_F(CMViewTest, APromotionWhosePicturesNeverArriveNeverShows) {
    promotion("missing-pages");
    ASSERT_TRUE(client().createView(nullptr));
    // Failed downloads count as finished too, so settle() succeeds here although no picture came.
    ASSERT_TRUE(settle());
    stepSeconds(1.0);
    EXPECT_FALSE(client().viewShown);
    EXPECT_FALSE(view()->pages[0]->isVisible());
    tap(kMiddle);
    EXPECT_TRUE(takeCalls().empty()) << "a hidden view takes no taps";
}

}  // namespace
