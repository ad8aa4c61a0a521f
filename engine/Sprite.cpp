/*
 * Shows a rectangle of a texture as a node. Loading by file name and setting a texture both end in
 * setTextureRect, which keeps rect_ and the content size in step. draw then packs the picture, the
 * transform and the displayed colour and opacity into one quad for the renderer.
 */
#include "engine/Sprite.h"

#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/TextureCache.h"

namespace eng {

Sprite* Sprite::create() { return createAutoreleased<Sprite>(); }

Sprite* Sprite::create(const std::string& filename) {
    auto* sprite = new Sprite();
    if (!sprite->initWithFile(filename)) {
        sprite->release();
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

Sprite* Sprite::createWithTexture(Texture* texture) {
    // A null texture has no size to ask for, so it is passed on for initWithTexture to log and
    // refuse.
    if (!texture) return createWithTexture(nullptr, Rect());
    return createWithTexture(texture, Rect(Vec2(), texture->getContentSize()));
}

Sprite* Sprite::createWithTexture(Texture* texture, const Rect& rect) {
    auto* sprite = new Sprite();
    if (!sprite->initWithTexture(texture, rect)) {
        sprite->release();
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

bool Sprite::init() {
    if (!Node::init()) return false;
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

bool Sprite::initWithFile(const std::string& filename) {
    Texture* texture = TextureCache::instance().addImage(filename);
    if (!texture) {
        ENG_LOG("Sprite: no picture \"%s\"", filename.c_str());
        return false;
    }
    return initWithTexture(texture, Rect(Vec2(), texture->getContentSize()));
}

bool Sprite::initWithTexture(Texture* texture, const Rect& rect) {
    if (!texture) {
        ENG_LOG("Sprite: made from no texture");
        return false;
    }
    // init is virtual, so an override in a derived class runs here before this call has set the
    // texture and its size.
    if (!init()) return false;
    texture_ = texture;
    setTextureRect(rect);
    return true;
}

// ---------------------------------------------------------------- picture

bool Sprite::setTexture(const std::string& filename) {
    Texture* texture = TextureCache::instance().addImage(filename);
    if (!texture) {
        ENG_LOG("Sprite: no picture \"%s\", keeping the one shown", filename.c_str());
        return false;
    }
    setTexture(texture);
    return true;
}

void Sprite::setTexture(Texture* texture) {
    texture_ = texture;
    setTextureRect(texture ? Rect(Vec2(), texture->getContentSize()) : Rect());
}

void Sprite::setTextureRect(const Rect& rect) {
    rect_ = rect;
    // This replaces a size set earlier by hand, so a stretched sprite has to be given its size
    // again after its picture or rectangle changes.
    setContentSize(rect.size);
}

// ---------------------------------------------------------------- drawing

void Sprite::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    if (!texture_ || displayedOpacity_ == 0) return;
    TexturedQuad quad;
    quad.texture = texture_.get();
    quad.nodeToWorld = nodeToWorld;
    // Size and source are separate: a 32 x 32 source with a content size of 64 x 64 is drawn at
    // twice its size.
    quad.size = contentSize_;
    quad.source = rect_;
    quad.tint = displayedColor_;
    quad.opacity = displayedOpacity_;
    quad.flippedX = flippedX_;
    renderer.drawTexturedQuad(quad);
}

}  // namespace eng
