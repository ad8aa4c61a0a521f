/*
 * Shows a container through a clipped window and scrolls it by moving the container's position, so
 * the content offset is simply that position. A touch that begins inside the window is claimed and
 * remembered by its id, its moves shift the container, and its end or cancellation leads to
 * settle(), which glides an out-of-range offset back. That glide is a tagged action on the
 * container; a new drag and a newly set offset both stop it first.
 */
#include "engine/ScrollView.h"

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/MoveTo.h"
#include "engine/Renderer.h"
#include "engine/Touch.h"

#include <algorithm>

namespace eng {

ScrollView* ScrollView::create(Size viewSize, Node* container) {
    auto* view = new ScrollView();
    if (!view->initWithViewSize(viewSize, container)) {
        view->release();
        return nullptr;
    }
    view->autorelease();
    return view;
}

bool ScrollView::init() { return initWithViewSize(Director::instance().getVisibleSize(), nullptr); }

bool ScrollView::initWithViewSize(Size viewSize, Node* container) {
    if (!Layer::init()) return false;
    setViewSize(viewSize);
    setContainer(container ? container : Layer::create());

    listener_ = EventListenerTouchOneByOne::createFor(this, true, &ScrollView::onTouchBegan, &ScrollView::onTouchMoved,
                                                      &ScrollView::onTouchEnded, &ScrollView::onTouchCancelled);
    Director::instance().eventDispatcher().addEventListenerWithSceneGraphPriority(listener_.get(), this);
    return true;
}

// ---------------------------------------------------------------- view and content

void ScrollView::setViewSize(Size size) {
    viewSize_ = size;
    // The base version is named explicitly because this class's own setContentSize() resizes the
    // container, not the window.
    Node::setContentSize(size);
}

void ScrollView::setContainer(Node* container) {
    // Null does not clear the container, and setting the current one again must not remove and
    // re-add it.
    if (!container || container == container_) return;
    if (container_) removeChild(container_, true);
    container_ = container;
    // Offsets are measured to the container's bottom-left corner, so its anchor point must not
    // shift it.
    container->setIgnoreAnchorPointForPosition(true);
    container->setPosition(0, 0);
    addChild(container);
}

void ScrollView::setContentSize(Size size) {
    if (container_) container_->setContentSize(size);
}

Size ScrollView::getContainerSize() const { return container_ ? container_->getContentSize() : Size(); }

// ---------------------------------------------------------------- scrolling

Vec2 ScrollView::minContainerOffset() const {
    if (!container_) return {0, 0};
    Size size = container_->getContentSize();
    // A view 400 high over content 1000 high at scale 1 gives -600; content only 300 high gives
    // +100, which lies above the maximum of 0.
    return {viewSize_.width - size.width * container_->getScaleX(),
            viewSize_.height - size.height * container_->getScaleY()};
}

Vec2 ScrollView::clamped(Vec2 offset) const {
    // Content smaller than the view sits against the far end (the top of a vertical list).
    Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
    // The lower bound is applied last so that it wins when lo exceeds hi: with lo 100 and hi 0
    // every offset becomes 100. In the usual case, with lo -600, an offset of -700 becomes -600
    // and 50 becomes 0. std::clamp does not allow lo above hi.
    return {std::max(lo.x, std::min(hi.x, offset.x)), std::max(lo.y, std::min(hi.y, offset.y))};
}

void ScrollView::setContentOffset(Vec2 offset, bool animated) {
    if (!container_) return;
    if (!bounceable_) offset = clamped(offset);
    // A glide still running would carry the container away from the new offset.
    container_->stopActionByTag(kScrollActionTag);
    if (!animated) {
        container_->setPosition(offset);
        return;
    }
    Action* glide = MoveTo::create(kAnimatedScrollSeconds, offset);
    glide->setTag(kScrollActionTag);
    container_->runAction(glide);
}

Vec2 ScrollView::getContentOffset() const { return container_ ? container_->getPosition() : Vec2(); }

void ScrollView::setTouchEnabled(bool enabled) {
    touchEnabled_ = enabled;
    // Later moves and the end of the finger that was dragging are then ignored.
    if (!enabled) dragging_ = false;
}

void ScrollView::settle() {
    dragging_ = false;
    Vec2 offset = getContentOffset();
    Vec2 inRange = clamped(offset);
    if (!(inRange == offset)) {
        bool bounce = bounceable_;
        bounceable_ = false;  // this one glide goes back into range
        setContentOffset(inRange, true);
        bounceable_ = bounce;
    }
}

// ---------------------------------------------------------------- touches

bool ScrollView::isShownWithAncestors() const {
    // Visibility is a flag on each node, so a view under a hidden ancestor still reads as visible
    // itself.
    for (const Node* node = this; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

bool ScrollView::isWorldPointInView(Vec2 worldPoint) const {
    return Rect(0, 0, viewSize_.width, viewSize_.height).containsPoint(convertToNodeSpace(worldPoint));
}

bool ScrollView::onTouchBegan(Touch* touch) {
    // A second finger is refused while the first one drags; returning false leaves the touch
    // unclaimed.
    if (dragging_ || !touchEnabled_ || !container_ || !isRunning() || !isShownWithAncestors()) return false;
    if (!isWorldPointInView(touch->getLocation())) return false;
    container_->stopActionByTag(kScrollActionTag);
    dragging_ = true;
    touchId_ = touch->getId();
    return true;
}

void ScrollView::onTouchMoved(Touch* touch) {
    if (!dragging_ || touch->getId() != touchId_ || !container_) return;
    // Both points are converted before subtracting, which gives the delta in the units of the
    // container's position: under a parent scaled by 2, a finger move of 20 scrolls by 10.
    Vec2 delta = convertToNodeSpace(touch->getLocation()) - convertToNodeSpace(touch->getPreviousLocation());
    if (direction_ == Direction::Vertical) delta.x = 0;
    if (direction_ == Direction::Horizontal) delta.y = 0;
    Vec2 offset = getContentOffset() + delta;
    container_->setPosition(bounceable_ ? offset : clamped(offset));
}

void ScrollView::onTouchEnded(Touch* touch) {
    if (!dragging_ || touch->getId() != touchId_) return;
    settle();
}

void ScrollView::onTouchCancelled(Touch* touch) { onTouchEnded(touch); }

// ---------------------------------------------------------------- life cycle and drawing

void ScrollView::onExit() {
    // A drag flag left set would make onTouchBegan() refuse touches after the view enters a scene
    // again.
    dragging_ = false;
    Layer::onExit();
}

void ScrollView::visit(Renderer& renderer, const AffineTransform& parentToWorld) {
    if (!visible_) return;
    AffineTransform toWorld = getNodeToParentTransform().then(parentToWorld);
    // The push needs its matching pop below, which is why a hidden view returns before it.
    renderer.pushClipRect(toWorld.applyToRect(Rect(0, 0, viewSize_.width, viewSize_.height)));
    Node::visit(renderer, parentToWorld);
    renderer.popClipRect();
}

}  // namespace eng
