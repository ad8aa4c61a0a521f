#pragma once

#include "engine/Color4B.h"
#include "engine/Layer.h"

namespace eng {

// A layer filled with one colour: menu backgrounds, the pause veil, the promotion view's dark
// backdrop, and invisible containers (alpha 0) that only give their children a size. Its alpha
// is its own opacity; unlike other nodes it does not pass that opacity on to its children, so
// a transparent container still shows what it holds.
class LayerColor : public Layer {
public:
    static LayerColor* create();                                       // transparent, screen-sized
    static LayerColor* create(Color4B color);                          // screen-sized
    static LayerColor* create(Color4B color, float width, float height);

    bool init() override;
    bool initWithColor(Color4B color, float width, float height);

    // drawing
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;
};

}  // namespace eng
