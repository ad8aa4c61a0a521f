/*
 * Sizes and places a sprite afresh on every draw, so the mark needs no update call and keeps no
 * pointer to the ship.
 */
#include "battle/HitMarker.h"

#include "battle/BattleParts.h"
#include "battle/Ship.h"

#include <new>

HitMarker* HitMarker::create() {
    auto* marker = new (std::nothrow) HitMarker();
    if (!marker) return nullptr;
    if (!marker->initWithFile(kPicture)) {
        marker->release();
        return nullptr;
    }
    marker->autorelease();
    return marker;
}

void HitMarker::visit(eng::Renderer& renderer, const eng::AffineTransform& parentToWorld) {
    const BattleParts* battle = BattleParts::of(getParent());
    const Ship* ship = battle ? battle->ship.get() : nullptr;
    const float width = getContentSize().width;
    if (!ship || ship->getParent() != &battle->layer || battle->run.isOver || !ship->isVisible() || width <= 0.0f)
        return;
    // The picture's outer edge is the hit circle's rim.
    setPosition(ship->getPosition());
    // With hitRadius 20 and a picture 80 wide the scale is 40 / 80 = 0.5; the width test above
    // prevents a division by zero.
    setScale(2.0f * ship->hitRadius / width);
    eng::Sprite::visit(renderer, parentToWorld);
}
