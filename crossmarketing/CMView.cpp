/*
 * Builds the promotion view hidden, shows it once the last picture has reported in, and turns
 * touches into page turns, a store visit or closing. init() copies the data, sets the scale, then
 * builds background and pages; imageLoadCallback() counts arrivals and calls onView(), which adds
 * the touch listener. A touch runs from onTouchBegan() through onTouchMoved() to onTouchEnded(),
 * sharing touchStart, touchEnd and dragging, and ends in moveCrossImagePosition(), which settles
 * the pages on current. offView() shuts the view, which then removes itself.
 */
#include "crossmarketing/CMView.h"

#include "app/GameEvents.h"
#include "crossmarketing/CMDeviceCommunicator.h"
#include "crossmarketing/CMWebSprite.h"
#include "crossmarketing/CrossMarketing.h"
#include "engine/DelayTime.h"
#include "engine/Director.h"
#include "engine/Ease.h"
#include "engine/FadeTo.h"
#include "engine/LayerColor.h"
#include "engine/MoveTo.h"
#include "engine/RemoveSelf.h"
#include "engine/ScaleTo.h"
#include "engine/Sequence.h"
#include "engine/Spawn.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"

#include <algorithm>
#include <cmath>

namespace {

// Whether a world point falls on a node's own rectangle, from its corner to its content size.
bool contains(const eng::Node* node, eng::Vec2 worldPoint) {
    eng::Size size = node->getContentSize();
    // Converting the point into the node's own space accounts for the scale and position of its
    // parents, so the rectangle can start at zero.
    return eng::Rect(0.0f, 0.0f, size.width, size.height).containsPoint(node->convertToNodeSpace(worldPoint));
}

}  // namespace

CMView* CMView::create(const CMViewData& data) { return eng::createAutoreleased<CMView>(data); }

bool CMView::init(const CMViewData& data) {
    if (!eng::Node::init()) return false;
    client = CrossMarketing::getInstance();
    storeUrl = data.storeUrl;
    type = data.type;
    gameId = data.gameId;
    rid = data.rid;
    resourceUrls = data.resourceUrls;
    // The order matters: initBackground() reads the scale set here, and initImages() needs client,
    // resourceUrls and the root that initBackground() makes.
    initNodeSetting();
    initBackground();
    initImages();
    return true;
}

CMView::~CMView() {
    // Clears the pointer only if it still names this view; after offView() it may already name
    // another. client is null when Node::init() failed.
    if (client && client->view == this) client->view = nullptr;
}

// ---------------------------------------------------------------- building

void CMView::initNodeSetting() {
    eng::Director& director = eng::Director::instance();
    eng::Size visible = director.getVisibleSize();
    eng::Vec2 origin = director.getVisibleOrigin();
    // The smaller ratio makes the whole design area fit: ratios of 0.8 and 0.5 give a scale of
    // 0.5.
    setScale(std::min(visible.width / eng::Director::kDesignWidth, visible.height / eng::Director::kDesignHeight));
    setPosition(origin.x + visible.width * 0.5f, origin.y + visible.height * 0.5f);
}

void CMView::initBackground() {
    background = eng::LayerColor::create(eng::Color4B(0, 0, 0, 0));
    if (background) {
        // Centred on the view and sized against its scale, so it covers the screen whatever
        // the screen's shape.
        background->setIgnoreAnchorPointForPosition(false);
        background->setAnchorPoint({0.5f, 0.5f});
        background->setPosition(0.0f, 0.0f);
        background->setOpacity(0);
        background->setScale(1.0f / getScale());
        addChild(background);
    }
    root = eng::Node::create();
    addChild(root);
}

void CMView::initImages() {
    // The callback finds its page by index, and the page is pushed only further down, so it must
    // not run inside create(). With no addresses no callback comes and the view stays hidden.
    for (std::size_t i = 0; i < resourceUrls.size(); ++i) {
        // The corner marks go where the picture's corners turn out to be.
        CMWebSprite* page = CMWebSprite::create(resourceUrls[i], [this, i] {
            placeButtons(pages[i]);
            imageLoadCallback();
        });
        page->setVisible(false);
        page->setPosition(static_cast<float>(i), 0.0f);
        if (i > 0) page->setOpacity(0);
        root->addChild(page);

        eng::Sprite* dot = eng::Sprite::create(client->getStrNavigater());
        if (!dot) dot = eng::Sprite::create();  // keeps one dot per page even without its picture
        dot->setVisible(false);
        dot->setPositionY(kDotY);
        dot->setOpacity(kDotOpacity);
        root->addChild(dot);

        pages.push_back(page);
        initButtons(page);
        dots.push_back(dot);
    }
    settingNavigaters();
    // touchStart and touchEnd are still equal, so no page is turned; this sends page 0 to the
    // middle, the others beside it, and lights the first dot.
    moveCrossImagePosition();
}

void CMView::initButtons(CMWebSprite* page) {
    // Lets the marks fade with their page, since slides and drags set only the page's own opacity.
    page->setCascadeOpacityEnabled(true);
    eng::Sprite* select = eng::Sprite::create(client->getStrSelectBtn());
    eng::Sprite* close = eng::Sprite::create(client->getStrCloseBtn());
    if (!select) select = eng::Sprite::create();
    if (!close) close = eng::Sprite::create();
    select->setName("select");
    close->setName("close");
    page->addChild(select);
    page->addChild(close);
    closeButtons.push_back(close);
    placeButtons(page);
}

void CMView::placeButtons(CMWebSprite* page) {
    eng::Size size = page->getContentSize();
    // Before the picture arrives the assumed 1000 by 1500 puts both marks at y = 1430, select at x
    // = 62 and close at x = 938. The load callback places them again for the real size.
    float width = size.width < 1.0f ? kUnloadedWidth : size.width;
    float height = size.height < 1.0f ? kUnloadedHeight : size.height;
    float y = std::trunc(height - kCornerDrop);
    if (eng::Node* select = page->getChildByName("select")) select->setPosition(kCornerInset, y);
    if (eng::Node* close = page->getChildByName("close")) close->setPosition(width - kCornerInset, y);
}

void CMView::settingNavigaters() {
    int n = static_cast<int>(pages.size());
    showDots = n >= 2;
    if (!showDots) return;
    // 84 pixels apart, centred on the middle of the screen
    float first = 42.0f - 42.0f * static_cast<float>(n % 2) - kDotSpacing * static_cast<float>(n / 2);
    // Three dots start at 42 - 42 - 84 = -84 and stand at -84, 0 and 84; two start at 42 - 84 =
    // -42 and stand at -42 and 42.
    for (int k = 0; k < n; ++k)
        dots[static_cast<std::size_t>(k)]->setPositionX(first + kDotSpacing * static_cast<float>(k));
}

// ---------------------------------------------------------------- showing and closing

void CMView::imageLoadCallback() {
    // This counts calls, not distinct pages, so each page must report just once.
    ++loaded;
    if (loaded == static_cast<int>(pages.size())) onView();
}

void CMView::onView() {
    root->setScale(0.0f);
    root->runAction(eng::Ease::backOut(eng::ScaleTo::create(kShowSeconds, 1.0f)));
    if (background) background->runAction(eng::FadeTo::create(kShowSeconds, kBackgroundOpacity));
    // Added only now, so a view still waiting for pictures takes no touches.
    listener_ = eng::EventListenerTouchOneByOne::createFor(this, true, &CMView::onTouchBegan, &CMView::onTouchMoved,
                                                           &CMView::onTouchEnded, &CMView::onTouchEnded);
    if (listener_)
        eng::Director::instance().eventDispatcher().addEventListenerWithSceneGraphPriority(listener_.get(), this);
    touchActive = true;
    for (CMWebSprite* page : pages) page->setVisible(true);
    if (showDots)
        for (eng::Sprite* dot : dots) dot->setVisible(true);
    client->viewShown = true;
    GameEvents::record(GameEvents::kPromotionShown, static_cast<int>(pages.size()));
}

void CMView::offView() {
    // Cleared first, so that a second tap during the closing animation can neither close again nor
    // open the store.
    touchActive = false;
    root->runAction(eng::Ease::backIn(eng::ScaleTo::create(kShowSeconds, 0.0f)));
    if (background) background->runAction(eng::FadeTo::create(kShowSeconds, 0));
    // The wait equals the closing animation; removing the view at once would cut it off.
    runAction(eng::Sequence::create(eng::DelayTime::create(kShowSeconds), eng::RemoveSelf::create()));
    if (client->view == this) client->view = nullptr;
}

// ---------------------------------------------------------------- pages

void CMView::moveCrossImagePosition() {
    int n = static_cast<int>(pages.size());
    // Positive when the finger went left, towards the next page. With a visible width of 1000 the
    // threshold is 300: a swipe from 700 to 350 gives 350 and turns the page, one from 700 to 450
    // gives 250 and the same page slides back.
    float d = touchStart.x - touchEnd.x;
    float t = kSwipeFraction * eng::Director::instance().getVisibleSize().width;
    if (d < -t) --current;
    if (d > t) ++current;
    // The inner max keeps the upper bound from becoming -1 without pages, as std::clamp needs its
    // bounds in order.
    current = std::clamp(current, 0, std::max(0, n - 1));

    for (int k = 0; k < static_cast<int>(dots.size()); ++k)
        dots[static_cast<std::size_t>(k)]->setOpacity(k == current ? 255 : kDotOpacity);
    for (int k = 0; k < n; ++k) {
        CMWebSprite* page = pages[static_cast<std::size_t>(k)];
        float x = static_cast<float>(k - current) * (eng::Director::kDesignWidth + kPageGap);
        auto* slide = eng::Spawn::create(eng::Ease::exponentialOut(eng::MoveTo::create(kSettleSeconds, {x, 0.0f})),
                                         eng::FadeTo::create(kSettleSeconds, k == current ? 255 : 0));
        slide->setTag(kSettleTag);
        // Two slides running at once would both set position and opacity, so the earlier one is
        // stopped by its tag.
        page->stopActionByTag(kSettleTag);
        page->runAction(slide);
    }
}

void CMView::moveCrossImage(eng::Touch* touch) {
    float dx = touch->getLocation().x - touch->getPreviousLocation().x;
    for (CMWebSprite* page : pages) {
        page->stopActionByTag(kSettleTag);  // the finger has the pages now
        float x = page->getPositionX() + dx;
        page->setPositionX(x);
        // Half a design width from the middle gives 127 after the cast, a full width or more gives
        // 0. The max keeps negative values out of the cast.
        float opacity = std::max(0.0f, 1.0f - std::fabs(x) / eng::Director::kDesignWidth) * 255.0f;
        page->setOpacity(static_cast<uint8_t>(opacity));
    }
}

// ---------------------------------------------------------------- touches

bool CMView::onTouchBegan(eng::Touch* touch) {
    touchStart = touch->getLocation();
    return true;
}

void CMView::onTouchMoved(eng::Touch* touch) {
    if (pages.size() < 2) return;
    if (dragging) {
        moveCrossImage(touch);
        return;
    }
    // The move that crosses the threshold only sets the flag. Carrying starts with the next one
    // and uses its own step, so the pages don't jump by the first 50.
    if (std::fabs(touchStart.x - touch->getLocation().x) > kDragStart) dragging = true;
}

void CMView::onTouchEnded(eng::Touch* touch) {
    touchEnd = touch->getLocation();
    // Only sideways distance counts: 100 to 149 is a tap, 100 to 150 is not. Settling follows
    // either way, since a short drag also leaves the pages out of place.
    if (touchActive && std::fabs(touchStart.x - touchEnd.x) <= kTapSlop) onTouchCrossMarketing(touchEnd);
    moveCrossImagePosition();
    dragging = false;
}

void CMView::onTouchCrossMarketing(eng::Vec2 point) {
    // Close marks are tested first because they sit on the pages, where the same tap could open
    // the store.
    for (eng::Sprite* close : closeButtons) {
        if (!contains(close, point)) continue;
        offView();
        return;
    }
    for (CMWebSprite* page : pages) {
        int x = static_cast<int>(page->getPositionX());
        // The cast drops the fraction, so 9.9 still passes and 10 does not. Settled neighbours are
        // over a design width away and fail here.
        if (x < -kCentredSlack || x > kCentredSlack || !contains(page, point)) continue;
        CrossMarketing::cpClickLogging(type, gameId, rid);
        CMDeviceCommunicator::callUrl(storeUrl);
        return;
    }
}
