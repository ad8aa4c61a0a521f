/*
 * Draws its children only where a separate stencil node is drawn. The stencil is held apart from
 * the child list, so entering, leaving, cleanup and drawing are passed on to it here by hand;
 * without a stencil the node draws as a plain one.
 */
#include "engine/ClippingNode.h"

#include "engine/Log.h"
#include "engine/Renderer.h"

#include <cmath>

namespace eng {

ClippingNode* ClippingNode::create() { return createAutoreleased<ClippingNode>(); }

ClippingNode* ClippingNode::create(Node* stencil) {
    auto* node = new ClippingNode();
    if (!node->initWithStencil(stencil)) {
        node->release();
        return nullptr;
    }
    node->autorelease();
    return node;
}

bool ClippingNode::init() { return initWithStencil(nullptr); }

bool ClippingNode::initWithStencil(Node* stencil) {
    if (!Node::init()) return false;
    setStencil(stencil);
    return true;
}

ClippingNode::~ClippingNode() {
    // A stencil kept alive elsewhere would otherwise go on running after its clipping node is
    // gone.
    if (stencil_ && stencil_->isRunning()) stencil_->onExit();
}

// ---------------------------------------------------------------- stencil

void ClippingNode::setStencil(Node* stencil) {
    if (stencil == stencil_.get()) return;
    // The old stencil leaves before the assignment, which may drop the last reference to it.
    if (stencil_ && stencil_->isRunning()) stencil_->onExit();
    stencil_ = stencil;
    // On a node that is not running yet, the stencil waits for onEnter.
    if (stencil_ && running_) stencil_->onEnter();
}

void ClippingNode::setAlphaThreshold(float threshold) {
    if (std::isnan(threshold)) {
        ENG_LOG("ClippingNode: alpha threshold is not a number; keeping %f", static_cast<double>(alphaThreshold_));
        return;
    }
    alphaThreshold_ = threshold;
}

void ClippingNode::setInverted(bool inverted) {
    if (inverted) ENG_LOG("ClippingNode: inverted clipping is not supported; the children show inside the stencil");
    inverted_ = inverted;
}

// ---------------------------------------------------------------- life cycle

void ClippingNode::onEnter() {
    Node::onEnter();
    if (stencil_ && !stencil_->isRunning()) stencil_->onEnter();
}

void ClippingNode::onExit() {
    if (stencil_ && stencil_->isRunning()) stencil_->onExit();
    Node::onExit();
}

void ClippingNode::cleanup() {
    if (stencil_) stencil_->cleanup();
    Node::cleanup();
}

// ---------------------------------------------------------------- drawing

void ClippingNode::visit(Renderer& renderer, const AffineTransform& parentToWorld) {
    if (!visible_) return;
    if (!stencil_) {
        Node::visit(renderer, parentToWorld);
        return;
    }
    // The stencil is placed like a child, in this node's space. Node::visit below gets
    // parentToWorld instead, because it applies the node's own transform itself.
    AffineTransform toWorld = getNodeToParentTransform().then(parentToWorld);
    renderer.beginStencil(alphaThreshold_);
    stencil_->visit(renderer, toWorld);
    // Ends the drawing of the mask; what is drawn from here to endStencil is cut to it, so the
    // stencil must come first.
    renderer.beginStencilContent();
    Node::visit(renderer, parentToWorld);
    renderer.endStencil();
}

}  // namespace eng
