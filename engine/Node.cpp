#include "engine/Node.h"

#include "engine/Action.h"
#include "engine/ActionManager.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Prefetch.h"
#include "engine/Renderer.h"
#include "engine/Scheduler.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace eng {

namespace {
uint64_t nextArrival = 1;  // global so that reordering puts a node after its equals
constexpr std::size_t kChildrenAhead = 8;           // the walk asks for the child this many places ahead ...
constexpr std::size_t kChildBytesAhead = 256;       // ... as far into it as a sprite's drawing reads
constexpr std::size_t kChildBytesAheadUnseen = 64;  // ... or its first line, in a walk that shows nothing
}

Node::Node() = default;

Node::~Node() {
    // The clocks and the dispatcher do not hold the nodes they serve: let go of them first.
    Director& director = Director::instance();
    director.scheduler().unscheduleAllForTarget(this);
    director.eventDispatcher().removeEventListenersForTarget(this);
    // Children outlive a parent only if somebody else holds them.
    for (Node* child : children_) {
        child->parent_ = nullptr;
        child->release();
    }
}

Node* Node::create() { return createAutoreleased<Node>(); }

bool Node::init() { return true; }

// ---------------------------------------------------------------- hierarchy

void Node::addChild(Node* child) { addChild(child, child ? child->localZOrder_ : 0); }

void Node::addChild(Node* child, int localZOrder) {
    if (!child) return;
    addChild(child, localZOrder, child->tag_);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!child || child == this) return;
    if (child->parent_) {
        // Re-parenting silently would leave the node listed twice; callers remove it first.
        ENG_LOG("addChild: node (tag %d) already has a parent; ignored", child->tag_);
        return;
    }
    child->tag_ = tag;
    countTag(tag, +1);
    insertChild(child, localZOrder);
    child->parent_ = this;
    child->updateDisplayedOpacity(cascadeOpacity_ ? displayedOpacity_ : 255);
    child->updateDisplayedColor(cascadeColor_ ? displayedColor_ : Color3B::white());
    if (running_) child->onEnter();
}

void Node::insertChild(Node* child, int localZOrder) {
    child->retain();
    child->localZOrder_ = localZOrder;
    child->orderOfArrival_ = nextArrival++;
    children_.push_back(child);
    reorderDirty_ = true;
}

namespace {

// Children are drawn in this order: by z, and by arrival within one z. No two share an arrival.
bool drawnBefore(const Node* a, const Node* b) {
    if (a->getLocalZOrder() != b->getLocalZOrder()) return a->getLocalZOrder() < b->getLocalZOrder();
    return a->getOrderOfArrival() < b->getOrderOfArrival();
}

}  // namespace

void Node::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    // A battle holds thousands of children and drops dozens a frame: while they are in drawing
    // order a child is found by halving, not by a walk over all of them.
    auto it = children_.end();
    if (!reorderDirty_ && child->parent_ == this) {
        auto at = std::lower_bound(children_.begin(), children_.end(), child, drawnBefore);
        if (at != children_.end() && *at == child) it = at;
    }
    if (it == children_.end()) it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) detachChild(static_cast<std::size_t>(it - children_.begin()), cleanup);
}

void Node::detachChild(std::size_t index, bool cleanup) {
    Node* child = children_[index];
    letGo(child, cleanup);
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
    if (index < sortedChildren_) --sortedChildren_;  // what is left of a sorted stretch stays sorted
    child->release();
}

void Node::letGo(Node* child, bool cleanup) {
    // Keep the child alive through its own exit and clean-up; the pool lets go of it at the end
    // of the frame, so a node removed from inside its own callback is still valid afterwards.
    child->retain();
    child->autorelease();
    if (child->running_) child->onExit();
    if (cleanup) child->cleanup();
    child->parent_ = nullptr;
    countTag(child->tag_, -1);
}

void Node::removeChildren(const std::vector<Node*>& leaving, bool cleanup) {
    // Each leaving child is found by halving in the sorted list, and keeps its place in it while
    // the others' exits run; then the list is closed up in one pass. An exit that changes this
    // node's children makes the places unsure: those let go so far leave by a search each, and
    // the rest as removeChild takes them.
    sortAllChildren();
    const std::size_t listed = children_.size();
    std::vector<std::size_t> places;  // in the list, of the children let go
    std::vector<Node*> gone;          // those children, in the order given
    places.reserve(leaving.size());
    gone.reserve(leaving.size());
    std::size_t next = 0;
    bool intact = true;
    while (next < leaving.size() && intact) {
        Node* child = leaving[next++];
        if (!child || child->parent_ != this) continue;  // a child named twice is no child here the second time
        auto at = std::lower_bound(children_.begin(), children_.end(), child, drawnBefore);
        if (at == children_.end() || *at != child) continue;
        places.push_back(static_cast<std::size_t>(at - children_.begin()));
        gone.push_back(child);
        letGo(child, cleanup);
        intact = children_.size() == listed && !reorderDirty_;
    }
    if (!intact) {
        for (Node* child : gone) {
            auto it = std::find(children_.begin(), children_.end(), child);
            if (it == children_.end()) continue;
            const auto index = static_cast<std::size_t>(it - children_.begin());
            children_.erase(it);
            if (index < sortedChildren_) --sortedChildren_;
            child->release();
        }
        for (; next < leaving.size(); ++next) removeChild(leaving[next], cleanup);
        return;
    }
    std::sort(places.begin(), places.end());
    std::size_t out = places.empty() ? listed : places.front();
    for (std::size_t k = 0; k < places.size(); ++k) {
        const std::size_t to = k + 1 < places.size() ? places[k + 1] : listed;
        for (std::size_t i = places[k] + 1; i < to; ++i) children_[out++] = children_[i];
    }
    children_.resize(out);
    sortedChildren_ = children_.size();
    for (Node* child : gone) child->release();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeAllChildren(bool cleanup) {
    while (!children_.empty()) detachChild(children_.size() - 1, cleanup);
}

void Node::removeFromParent(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::setTag(int tag) {
    if (parent_) {
        parent_->countTag(tag_, -1);
        parent_->countTag(tag, +1);
    }
    tag_ = tag;
}

void Node::countTag(int tag, int change) {
    if (tag == kInvalidTag) return;
    for (auto it = childTags_.begin(); it != childTags_.end(); ++it) {
        if (it->first != tag) continue;
        it->second = static_cast<uint32_t>(static_cast<int64_t>(it->second) + change);
        if (it->second == 0) childTags_.erase(it);
        return;
    }
    if (change > 0) childTags_.emplace_back(tag, static_cast<uint32_t>(change));
}

bool Node::hasChildTagged(int tag) const {
    for (const auto& [t, n] : childTags_)
        if (t == tag) return true;
    return false;
}

Node* Node::getChildByTag(int tag) const {
    // A battle asks every frame for a few tagged nodes among thousands of untagged bullets:
    // a tag no child carries is answered without the walk.
    if (tag == kInvalidTag || !hasChildTagged(tag)) return nullptr;
    for (Node* child : children_)
        if (child->tag_ == tag) return child;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* child : children_)
        if (child->name_ == name) return child;
    return nullptr;
}

void Node::reorderChild(Node* child, int localZOrder) {
    if (!child || child->parent_ != this) return;
    child->localZOrder_ = localZOrder;
    child->orderOfArrival_ = nextArrival++;
    reorderDirty_ = true;
    sortedChildren_ = 0;  // that child moved: the order is checked from the start
}

void Node::setLocalZOrder(int z) {
    if (parent_) parent_->reorderChild(this, z);
    else localZOrder_ = z;
}

void Node::sortAllChildren() {
    if (!reorderDirty_) return;
    // Mostly the newcomers at the end are out of place (a battle adds dozens of bullets a frame
    // to tens of thousands in order): only they are sorted, then each is put in its place,
    // found by halving, with the stretches between moved as blocks, so the children already in
    // order are neither compared nor visited one by one. The order is total, so the result is
    // the one a full sort gives.
    const auto begin = children_.begin();
    auto checkedFrom = begin + static_cast<std::ptrdiff_t>(sortedChildren_ > 0 ? sortedChildren_ - 1 : 0);
    auto sortedEnd = std::is_sorted_until(checkedFrom, children_.end(), drawnBefore);
    if (sortedEnd != children_.end()) {
        std::vector<Node*> newcomers(sortedEnd, children_.end());
        std::sort(newcomers.begin(), newcomers.end(), drawnBefore);
        // From the back: the last newcomer's place first, then the one before it ...
        auto sortedTo = sortedEnd;  // the sorted children not yet moved are [begin, sortedTo)
        auto out = children_.end();
        for (auto n = newcomers.rbegin(); n != newcomers.rend(); ++n) {
            auto place = std::upper_bound(begin, sortedTo, *n, drawnBefore);
            out = std::move_backward(place, sortedTo, out);
            *--out = *n;
            sortedTo = place;
        }
    }
    sortedChildren_ = children_.size();
    reorderDirty_ = false;
}

// ---------------------------------------------------------------- geometry

void Node::setPosition(Vec2 position) {
    position_ = position;
    markTransformDirty();
}

void Node::setAnchorPoint(Vec2 anchor) {
    anchor_ = anchor;
    markTransformDirty();
}

void Node::setContentSize(Size size) {
    contentSize_ = size;
    markTransformDirty();
}

void Node::setScale(float scale) { setScale(scale, scale); }

void Node::setScale(float scaleX, float scaleY) {
    scaleX_ = scaleX;
    scaleY_ = scaleY;
    markTransformDirty();
}

void Node::setScaleX(float scaleX) { setScale(scaleX, scaleY_); }

void Node::setScaleY(float scaleY) { setScale(scaleX_, scaleY); }

void Node::setRotation(float degreesClockwise) {
    rotation_ = degreesClockwise;
    markTransformDirty();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    ignoreAnchorForPosition_ = ignore;
    markTransformDirty();
}

void Node::coverVisibleArea() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(Director::instance().getVisibleSize());
}

Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().applyToRect(Rect(0, 0, contentSize_.width, contentSize_.height));
}

// ---------------------------------------------------------------- transforms

const AffineTransform& Node::getNodeToParentTransform() const {
    if (!transformDirty_) return nodeToParent_;
    // Local point q: shift by the anchor, scale, turn clockwise, then place at the position.
    float radians = rotation_ * std::numbers::pi_v<float> / 180.0f;
    float cosR = 1.0f, sinR = 0.0f;
    if (rotation_ != 0.0f) {
        cosR = std::cos(radians);
        sinR = std::sin(radians);
    }
    AffineTransform t;
    t.a = cosR * scaleX_;
    t.b = -sinR * scaleX_;
    t.c = sinR * scaleY_;
    t.d = cosR * scaleY_;
    Vec2 anchorPx = getAnchorPointInPoints();
    Vec2 place = ignoreAnchorForPosition_ ? position_ + anchorPx : position_;
    t.tx = place.x - (t.a * anchorPx.x + t.c * anchorPx.y);
    t.ty = place.y - (t.b * anchorPx.x + t.d * anchorPx.y);
    nodeToParent_ = t;
    transformDirty_ = false;
    return nodeToParent_;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    for (const Node* p = parent_; p; p = p->parent_) t = t.then(p->getNodeToParentTransform());
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().inverted(); }

Vec2 Node::convertToNodeSpace(Vec2 worldPoint) const { return getWorldToNodeTransform().apply(worldPoint); }

Vec2 Node::convertToWorldSpace(Vec2 nodePoint) const { return getNodeToWorldTransform().apply(nodePoint); }

Vec2 Node::convertToNodeSpaceAR(Vec2 worldPoint) const {
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

// ---------------------------------------------------------------- appearance

void Node::setOpacity(uint8_t opacity) {
    opacity_ = opacity;
    uint8_t parentOpacity = 255;
    if (parent_ && parent_->cascadeOpacity_) parentOpacity = parent_->displayedOpacity_;
    updateDisplayedOpacity(parentOpacity);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    displayedOpacity_ = static_cast<uint8_t>(opacity_ * parentOpacity / 255);
    if (!cascadeOpacity_) return;
    for (Node* child : children_) child->updateDisplayedOpacity(displayedOpacity_);
}

void Node::setColor(Color3B color) {
    color_ = color;
    Color3B parentColor = Color3B::white();
    if (parent_ && parent_->cascadeColor_) parentColor = parent_->displayedColor_;
    updateDisplayedColor(parentColor);
}

void Node::updateDisplayedColor(Color3B parentColor) {
    displayedColor_ = Color3B(static_cast<uint8_t>(color_.r * parentColor.r / 255),
                              static_cast<uint8_t>(color_.g * parentColor.g / 255),
                              static_cast<uint8_t>(color_.b * parentColor.b / 255));
    if (!cascadeColor_) return;
    for (Node* child : children_) child->updateDisplayedColor(displayedColor_);
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    cascadeOpacity_ = enabled;
    for (Node* child : children_) child->updateDisplayedOpacity(enabled ? displayedOpacity_ : 255);
}

void Node::setCascadeColorEnabled(bool enabled) {
    cascadeColor_ = enabled;
    for (Node* child : children_) child->updateDisplayedColor(enabled ? displayedColor_ : Color3B::white());
}

// ---------------------------------------------------------------- life cycle

void Node::onEnter() {
    running_ = true;
    resume();
    // A child's onEnter may add or remove siblings; walk a snapshot that holds them.
    std::vector<Node*> snapshot(children_);
    for (Node* child : snapshot) child->retain();
    for (Node* child : snapshot) {
        if (child->parent_ == this && !child->running_) child->onEnter();
        child->release();
    }
}

void Node::onExit() {
    pause();
    running_ = false;
    std::vector<Node*> snapshot(children_);
    for (Node* child : snapshot) child->retain();
    for (Node* child : snapshot) {
        if (child->running_) child->onExit();
        child->release();
    }
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    Director::instance().eventDispatcher().removeEventListenersForTarget(this);
    std::vector<Node*> snapshot(children_);
    for (Node* child : snapshot) child->retain();
    for (Node* child : snapshot) {
        child->cleanup();
        child->release();
    }
}

// ---------------------------------------------------------------- actions

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    Director::instance().actionManager().addAction(action, this, paused_);
    return action;
}

void Node::stopAllActions() { Director::instance().actionManager().removeAllActionsFromTarget(this); }

void Node::stopAction(Action* action) { Director::instance().actionManager().removeAction(action); }

void Node::stopActionByTag(int tag) { Director::instance().actionManager().removeActionByTag(tag, this); }

Action* Node::getActionByTag(int tag) const {
    return Director::instance().actionManager().getActionByTag(tag, this);
}

std::size_t Node::getNumberOfRunningActions() const {
    return Director::instance().actionManager().getNumberOfRunningActionsInTarget(this);
}

// ---------------------------------------------------------------- timed callbacks

void Node::schedule(std::function<void(float)> callback, float interval, const std::string& key) {
    schedule(std::move(callback), interval, Scheduler::kRepeatForever, 0.0f, key);
}

void Node::schedule(std::function<void(float)> callback, float interval, unsigned repeat, float delay,
                    const std::string& key) {
    Director::instance().scheduler().schedule(std::move(callback), this, key, interval, repeat, delay,
                                              paused_);
}

void Node::scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key) {
    Director::instance().scheduler().scheduleOnce(std::move(callback), this, key, delay, paused_);
}

void Node::unschedule(const std::string& key) { Director::instance().scheduler().unschedule(this, key); }

void Node::unscheduleAllCallbacks() { Director::instance().scheduler().unscheduleAllForTarget(this); }

bool Node::isScheduled(const std::string& key) const {
    return Director::instance().scheduler().isScheduled(this, key);
}

// ---------------------------------------------------------------- pausing

void Node::pause() {
    paused_ = true;
    Director::instance().scheduler().pauseTarget(this);
    Director::instance().actionManager().pauseTarget(this);
}

void Node::resume() {
    paused_ = false;
    Director::instance().scheduler().resumeTarget(this);
    Director::instance().actionManager().resumeTarget(this);
}

// ---------------------------------------------------------------- drawing

void Node::visit(Renderer& renderer, const AffineTransform& parentToWorld) {
    if (!visible_) return;
    sortAllChildren();
    AffineTransform toWorld = getNodeToParentTransform().then(parentToWorld);
    // A battle's thousands of children lie apart in memory: a hint a few children ahead lets
    // the walk wait less on them (nothing is read through it). A walk that shows nothing reads
    // little more than the first line of most nodes, and none of those it passes over.
    const bool unseen = renderer.showsNothing();
    const std::size_t bytesAhead = unseen ? kChildBytesAheadUnseen : kChildBytesAhead;
    auto skipped = [this, unseen](const Node* child) { return unseen && passesOverUnseen(child); };
    auto ahead = [this, bytesAhead, &skipped](std::size_t i) {
        if (i + kChildrenAhead >= children_.size()) return;
        const Node* coming = children_[i + kChildrenAhead];
        if (!skipped(coming)) prefetchObject(coming, bytesAhead);
    };
    std::size_t i = 0;
    for (; i < children_.size(); ++i) {
        Node* child = children_[i];
        if (skipped(child)) continue;
        if (child->localZOrder_ >= 0) break;
        ahead(i);
        child->visit(renderer, toWorld);
    }
    draw(renderer, toWorld);
    for (; i < children_.size(); ++i) {
        Node* child = children_[i];
        if (skipped(child)) continue;
        ahead(i);
        child->visit(renderer, toWorld);
    }
}

bool Node::passesOverUnseen(const Node*) const { return false; }

void Node::draw(Renderer&, const AffineTransform&) {}

}  // namespace eng
