#pragma once

#include "engine/Node.h"
#include "engine/Rect.h"
#include "engine/RefPtr.h"
#include "engine/Texture.h"

#include <string>

namespace eng {

// A picture on screen: a texture (or a part of one) stretched over the node's content size,
// which starts as the picture's size in pixels. It is anchored at its centre. A sprite without
// a texture draws nothing and has no size until it is given one.
class Sprite : public Node {
public:
    static Sprite* create();                                  // empty, no picture
    static Sprite* create(const std::string& filename);       // null (logged) when the picture is missing
    static Sprite* createWithTexture(Texture* texture);       // null for a null texture
    static Sprite* createWithTexture(Texture* texture, const Rect& rect);

    bool init() override;
    bool initWithFile(const std::string& filename);
    bool initWithTexture(Texture* texture, const Rect& rect);

    // picture
    // Shows another picture file; when it cannot be loaded the sprite keeps what it showed.
    bool setTexture(const std::string& filename);
    // Shows the whole texture and takes its size; null empties the sprite.
    void setTexture(Texture* texture);
    Texture* getTexture() const { return texture_.get(); }
    // The part of the texture shown, in its pixels from the top-left; the size follows it.
    void setTextureRect(const Rect& rect);
    const Rect& getTextureRect() const { return rect_; }

    // mirroring
    void setFlippedX(bool flipped) { flippedX_ = flipped; }
    bool isFlippedX() const { return flippedX_; }

    // drawing
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

protected:
    RefPtr<Texture> texture_;  // the picture, or null for an empty sprite
    Rect rect_;                // the part of it shown, texture pixels from the top-left
    bool flippedX_ = false;    // mirrored left to right
};

}  // namespace eng
