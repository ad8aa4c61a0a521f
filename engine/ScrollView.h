#pragma once

#include "engine/EventListenerTouchOneByOne.h"
#include "engine/Layer.h"
#include "engine/RefPtr.h"

namespace eng {

class Touch;

// A window onto a larger container that a finger drags about. The scroll view is placed by its
// bottom-left corner and is as large as its view; the container sits inside it at the content
// offset (its bottom-left corner, relative to the view's), and only the part inside the view is
// drawn. Without bouncing, the offset always stays within range: from view size − container
// size (the container's far end showing) up to 0 (its near end showing), on each axis.
class ScrollView : public Layer {
public:
    enum class Direction { Horizontal, Vertical, Both };
    static constexpr float kAnimatedScrollSeconds = 0.15f;  // a set offset glides there this fast
    static constexpr int kScrollActionTag = 0x5C011;        // the glide's tag on the container

    static ScrollView* create(Size viewSize, Node* container = nullptr);
    bool init() override;
    bool initWithViewSize(Size viewSize, Node* container);

    // view and content
    Size getViewSize() const { return viewSize_; }
    void setViewSize(Size size);
    Node* getContainer() const { return container_; }
    void setContainer(Node* container);  // replaces the old one, which leaves the view
    // The size of the scrolled content, that is of the container; the view keeps its size.
    void setContentSize(Size size) override;
    Size getContainerSize() const;

    // scrolling
    void setDirection(Direction direction) { direction_ = direction; }
    Direction getDirection() const { return direction_; }
    void setBounceable(bool bounceable) { bounceable_ = bounceable; }
    bool isBounceable() const { return bounceable_; }
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    bool isDragging() const { return dragging_; }
    void setContentOffset(Vec2 offset, bool animated = false);
    Vec2 getContentOffset() const;
    Vec2 minContainerOffset() const;  // view size − scaled container size, per axis
    Vec2 maxContainerOffset() const { return {0, 0}; }
    bool isWorldPointInView(Vec2 worldPoint) const;  // inside the window, where content shows

    // touches
    virtual bool onTouchBegan(Touch* touch);
    virtual void onTouchMoved(Touch* touch);
    virtual void onTouchEnded(Touch* touch);
    virtual void onTouchCancelled(Touch* touch);

    // life cycle and drawing
    void onExit() override;
    void visit(Renderer& renderer, const AffineTransform& parentToWorld) override;

protected:
    Vec2 clamped(Vec2 offset) const;
    bool isShownWithAncestors() const;
    void settle();  // after a drag: a bouncing view glides back into range

    Size viewSize_;                                // the window, in its own space
    Node* container_ = nullptr;                    // a child; scrolled by moving it
    Direction direction_ = Direction::Both;        // which axes a drag moves
    bool bounceable_ = true;                       // drags may pull the content past its ends
    bool touchEnabled_ = true;                     // takes drags at all
    bool dragging_ = false;                        // a finger is dragging it now
    int touchId_ = 0;                              // the finger that drags
    RefPtr<EventListenerTouchOneByOne> listener_;  // claims touches that begin inside the view
};

}  // namespace eng
