/*
 * Draws a rectangle in the node's own colour and opacity, which initWithColor() takes from one
 * Color4B.
 */
#include "engine/LayerColor.h"

#include "engine/Director.h"
#include "engine/Renderer.h"

namespace eng {

LayerColor* LayerColor::create() { return createAutoreleased<LayerColor>(); }

LayerColor* LayerColor::create(Color4B color) {
    Size visible = Director::instance().getVisibleSize();
    return create(color, visible.width, visible.height);
}

LayerColor* LayerColor::create(Color4B color, float width, float height) {
    auto* layer = new LayerColor();
    if (!layer->initWithColor(color, width, height)) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool LayerColor::init() {
    Size visible = Director::instance().getVisibleSize();
    // Alpha 0 means such a layer draws nothing until its opacity is raised.
    return initWithColor(Color4B(0, 0, 0, 0), visible.width, visible.height);
}

bool LayerColor::initWithColor(Color4B color, float width, float height) {
    // The qualified call matters: a plain init() would come straight back here without end.
    if (!Layer::init()) return false;
    setCascadeOpacityEnabled(false);
    // Has to follow Layer::init(), which fits the layer to the visible area and would undo the
    // requested size.
    setContentSize({width, height});
    setColor(color.rgb());
    setOpacity(color.a);
    return true;
}

void LayerColor::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    if (displayedOpacity_ == 0) return;
    renderer.drawSolidRect(nodeToWorld, contentSize_, Color4B(displayedColor_, displayedOpacity_));
}

}  // namespace eng
