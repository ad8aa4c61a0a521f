#pragma once

#include "engine/AffineTransform.h"
#include "engine/Color3B.h"
#include "engine/Rect.h"
#include "engine/Ref.h"
#include "engine/Size.h"
#include "engine/Vec2.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace eng {

class Action;
class Renderer;

// A node of the scene graph: a transform, an appearance and a list of children, each of which
// it holds a reference to. Its actions and timed callbacks advance only while the node is in
// the running scene and not paused.
class Node : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    Node();  // prefer create(): a node made directly starts with one reference of its own
    static Node* create();
    virtual bool init();

    // hierarchy
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void removeChild(Node* child, bool cleanup = true);
    // Children that leave together, as removeChild one after the other (their exits in the order
    // given), with the list of children closed up once at the end: among thousands of children,
    // hundreds leaving at once cost one pass instead of one shift each. Null entries and nodes
    // that are not children here are passed over.
    void removeChildren(const std::vector<Node*>& leaving, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    const std::vector<Node*>& getChildren() const { return children_; }
    std::size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    void reorderChild(Node* child, int localZOrder);
    void sortAllChildren();  // by z-order, ties in order of arrival; done lazily before use

    // identity
    int getTag() const { return tag_; }
    void setTag(int tag);
    const std::string& getName() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    int getLocalZOrder() const { return localZOrder_; }
    void setLocalZOrder(int z);
    uint64_t getOrderOfArrival() const { return orderOfArrival_; }  // breaks ties among equal z-orders

    // geometry
    void setPosition(Vec2 position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    Vec2 getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    virtual void setAnchorPoint(Vec2 anchor);
    Vec2 getAnchorPoint() const { return anchor_; }
    Vec2 getAnchorPointInPoints() const { return {anchor_.x * contentSize_.width, anchor_.y * contentSize_.height}; }
    virtual void setContentSize(Size size);
    Size getContentSize() const { return contentSize_; }
    void setScale(float scale);
    void setScale(float scaleX, float scaleY);
    void setScaleX(float scaleX);
    void setScaleY(float scaleY);
    float getScale() const { return scaleX_; }  // the x scale; uniform scaling keeps both equal
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    void setRotation(float degreesClockwise);
    float getRotation() const { return rotation_; }
    // Layers and scenes are placed by their bottom-left corner; their anchor is only the pivot.
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchorForPosition_; }
    Rect getBoundingBox() const;  // in the parent's space

    // transforms
    const AffineTransform& getNodeToParentTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(Vec2 worldPoint) const;
    Vec2 convertToWorldSpace(Vec2 nodePoint) const;
    Vec2 convertToNodeSpaceAR(Vec2 worldPoint) const;  // relative to the anchor point

    // appearance: opacity cascades to children by default, colour when enabled
    void setVisible(bool visible) { visible_ = visible; }
    bool isVisible() const { return visible_; }
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return opacity_; }
    uint8_t getDisplayedOpacity() const { return displayedOpacity_; }
    virtual void setColor(Color3B color);
    Color3B getColor() const { return color_; }
    Color3B getDisplayedColor() const { return displayedColor_; }
    void setCascadeOpacityEnabled(bool enabled);
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    void setCascadeColorEnabled(bool enabled);
    bool isCascadeColorEnabled() const { return cascadeColor_; }
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual void updateDisplayedColor(Color3B parentColor);

    // life cycle in the running scene
    virtual void onEnter();
    virtual void onExit();
    virtual void cleanup();  // stops actions, callbacks and listeners of this node and its children
    bool isRunning() const { return running_; }

    // actions
    Action* runAction(Action* action);
    virtual void stopAllActions();  // a node that keeps time without actions stops that too
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    std::size_t getNumberOfRunningActions() const;

    // timed callbacks, keyed per node; interval 0 = every frame
    void schedule(std::function<void(float)> callback, float interval, const std::string& key);
    void schedule(std::function<void(float)> callback, float interval, unsigned repeat, float delay,
                  const std::string& key);
    void scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;

    // pausing: this node's actions and callbacks stop where they are
    void pause();
    void resume();
    bool isPaused() const { return paused_; }

    // drawing
    virtual void visit(Renderer& renderer, const AffineTransform& parentToWorld);
    virtual void draw(Renderer& renderer, const AffineTransform& nodeToWorld);

protected:
    // Children a walk that shows nothing may pass over without visiting them, told without
    // reading them: a parent of thousands of such children (a battle's bullets) saves a cache
    // miss for each. None by default.
    virtual bool passesOverUnseen(const Node* child) const;

    ~Node() override;
    void markTransformDirty() { transformDirty_ = true; }
    // Screens (layers and scenes): as large as the visible area, placed by their bottom-left
    // corner, turning and scaling about their centre.
    void coverVisibleArea();

    // The fields a frame reads for every node (hierarchy, place, look) come first and together:
    // a battle walks tens of thousands of them, and each cache line less is time saved.
    std::vector<Node*> children_;          // retained, sorted lazily by (z, arrival)
    Node* parent_ = nullptr;               // not retained: the parent outlives its listing
    int tag_ = kInvalidTag;                // found again with getChildByTag
    int localZOrder_ = 0;                  // drawn after lower values, before higher ones
    uint64_t orderOfArrival_ = 0;          // keeps equal z-orders in the order they arrived
    Vec2 position_;                        // in the parent's space
    Vec2 anchor_;                          // fraction of the content size placed at position_
    Size contentSize_;                     // untransformed size
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    float rotation_ = 0.0f;                // degrees, clockwise
    bool ignoreAnchorForPosition_ = false; // layers and scenes: position is the bottom-left corner
    bool visible_ = true;
    uint8_t opacity_ = 255;                // own opacity
    uint8_t displayedOpacity_ = 255;       // own opacity times the cascaded parent's
    Color3B color_;                        // own tint (white = none)
    Color3B displayedColor_;               // own tint times the cascaded parent's
    bool cascadeOpacity_ = true;           // children take this node's displayed opacity
    bool cascadeColor_ = false;            // children take this node's displayed colour
    bool running_ = false;                 // inside the running scene
    bool paused_ = true;                   // its actions and callbacks are held (until it enters)
    bool reorderDirty_ = false;            // children need sorting before the next use
    mutable bool transformDirty_ = true;   // nodeToParent_ needs recomputing
    mutable AffineTransform nodeToParent_; // cached local transform
    std::size_t sortedChildren_ = 0;       // children_[0, this) are known to be in drawing order
    std::vector<std::pair<int, uint32_t>> childTags_;  // how many children carry each tag (few tags, many children)
    std::string name_;                     // found again with getChildByName

private:
    void insertChild(Node* child, int localZOrder);
    void detachChild(std::size_t index, bool cleanup);
    void letGo(Node* child, bool cleanup);  // a leaving child's exit, clean-up and parting; still listed
    void countTag(int tag, int change);  // a child with that tag joined (+1) or left (-1)
    bool hasChildTagged(int tag) const;
};

}  // namespace eng
