#pragma once

#include "crossmarketing/CMViewData.h"
#include "engine/EventListenerTouchOneByOne.h"
#include "engine/Node.h"
#include "engine/RefPtr.h"
#include "engine/Vec2.h"

#include <string>
#include <vector>

namespace eng {
class LayerColor;
class Sprite;
class Touch;
}  // namespace eng

class CMWebSprite;
class CrossMarketing;

// The full-screen promotion over the title screen: pages of pictures the player swipes
// through, a dot per page when there are several, and a close button on every page. It stays
// hidden until every page's picture is there, then springs up over a darkened screen; a tap on
// the centred page reports the click and opens the promoted game's store page.
class CMView : public eng::Node {
public:
    CrossMarketing* client = nullptr;       // the promotion client, which remembers this view
    std::string storeUrl;                   // where a tap on a page goes
    std::string type;                       // the promotion's kind, for the click report
    std::string gameId;                     // the promoted game, for the click report
    int rid = 0;                            // the servers' number for this showing
    std::vector<std::string> resourceUrls;  // one picture per page
    eng::LayerColor* background = nullptr;  // the darkening behind the pages (a child)
    eng::Node* root = nullptr;              // holds the pages and dots; springs open and shut (a child)
    std::vector<CMWebSprite*> pages;        // the pages in order (children of root)
    std::vector<eng::Sprite*> dots;         // one per page (children of root)
    std::vector<eng::Sprite*> closeButtons; // one per page (children of their page)
    int current = 0;                        // the centred page
    int loaded = 0;                         // pages whose picture has arrived
    bool showDots = false;                  // two or more pages
    bool touchActive = false;               // taps count (shown and not closing)
    bool dragging = false;                  // the finger has moved far enough to carry the pages
    eng::Vec2 touchStart;                   // where the finger went down (world)
    eng::Vec2 touchEnd;                     // where it lifted (world)

    static constexpr float kPageGap = 64.0f;            // between neighbouring pages, beyond a design width
    static constexpr float kDotSpacing = 84.0f;
    static constexpr float kDotY = -810.0f;
    static constexpr uint8_t kDotOpacity = 89;          // a dot that is not the current page
    static constexpr uint8_t kBackgroundOpacity = 185;  // the darkening once shown
    static constexpr float kCornerInset = 62.0f;        // corner marks from the page's sides
    static constexpr float kCornerDrop = 70.0f;         // and from its top
    static constexpr float kUnloadedWidth = 1000.0f;    // a page's size while its picture is on its way
    static constexpr float kUnloadedHeight = 1500.0f;
    static constexpr float kDragStart = 50.0f;          // movement beyond this carries the pages
    static constexpr float kTapSlop = 49.0f;            // a lift within this of the start is a tap
    static constexpr float kSwipeFraction = 0.3f;       // of the visible width, to turn a page
    static constexpr int kCentredSlack = 9;             // a page this close to the middle takes taps
    static constexpr float kShowSeconds = 0.5f;         // springing open or shut
    static constexpr float kSettleSeconds = 0.2f;       // pages sliding into place
    static constexpr int kSettleTag = 0x434d;           // the pages' slide, replaced by the next one

    static CMView* create(const CMViewData& data);
    bool init(const CMViewData& data);

    // building
    void initNodeSetting();
    void initBackground();
    void initImages();
    void initButtons(CMWebSprite* page);
    void placeButtons(CMWebSprite* page);  // at the page's top corners, for its size now
    void settingNavigaters();

    // showing and closing
    void imageLoadCallback();  // a page's picture is there
    void onView();
    void offView();

    // pages
    void moveCrossImagePosition();           // settle on a page after the finger lifts
    void moveCrossImage(eng::Touch* touch);  // carry the pages with the finger

    // touches
    bool onTouchBegan(eng::Touch* touch);
    void onTouchMoved(eng::Touch* touch);
    void onTouchEnded(eng::Touch* touch);
    void onTouchCrossMarketing(eng::Vec2 point);  // a tap

protected:
    ~CMView() override;  // the client forgets a view that goes without being closed

private:
    eng::RefPtr<eng::EventListenerTouchOneByOne> listener_;  // while shown
};
