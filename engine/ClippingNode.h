#pragma once

#include "engine/Node.h"
#include "engine/RefPtr.h"

namespace eng {

// Shows its children only through the shape of a stencil: where the stencil's pictures are
// more opaque than the alpha threshold (0..1). With a threshold of 1 (the default) there is no
// alpha test, and everything the stencil draws lets the children through. The stencil is not a
// child: it is placed in the clipping node's space, takes part in the running scene with it, and
// is never shown itself.
class ClippingNode : public Node {
public:
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);
    bool init() override;
    bool initWithStencil(Node* stencil);

    // stencil
    Node* getStencil() const { return stencil_.get(); }
    void setStencil(Node* stencil);
    float getAlphaThreshold() const { return alphaThreshold_; }
    void setAlphaThreshold(float threshold);
    // Showing the children outside the stencil is not supported: the setting is kept and
    // logged, and drawing stays as if it were off.
    bool isInverted() const { return inverted_; }
    void setInverted(bool inverted);

    // life cycle: the stencil runs with the node
    void onEnter() override;
    void onExit() override;
    void cleanup() override;

    // drawing
    void visit(Renderer& renderer, const AffineTransform& parentToWorld) override;

protected:
    ~ClippingNode() override;

private:
    RefPtr<Node> stencil_;         // the shape, or null: then the children show unclipped
    float alphaThreshold_ = 1.0f;  // stencil pixels above this alpha let the children through
    bool inverted_ = false;        // asked for, not supported
};

}  // namespace eng
