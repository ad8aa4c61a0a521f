/*
 * Tints a boss after a hit and moves its health bar on each draw. create notes where the bar and
 * its frame stand, hit stamps the current frame number, and visit works from both, so the bars
 * must be placed before create runs.
 */
#include "battle/enemies/BossLooks.h"

#include "battle/enemies/Boss.h"
#include "engine/Director.h"

#include <algorithm>
#include <new>

namespace {

const eng::Color3B kFlashTint = {255, 110, 100};  // the boss glows red-hot for a moment
const eng::Color3B kPlain = {255, 255, 255};

}  // namespace

BossLooks* BossLooks::create(const Boss& boss) {
    auto* looks = new (std::nothrow) BossLooks();
    if (!looks) return nullptr;
    if (!looks->init()) {
        looks->release();
        return nullptr;
    }
    if (boss.hpBarBg) looks->frameHome_ = boss.hpBarBg->getPosition();
    if (boss.hpBarBg && boss.hpBar) looks->barOffset_ = boss.hpBar->getPosition() - boss.hpBarBg->getPosition();
    looks->setTag(kTag);
    looks->autorelease();
    return looks;
}

void BossLooks::hit() { hitFrame_ = eng::Director::instance().getTotalFrames(); }

void BossLooks::visit(eng::Renderer&, const eng::AffineTransform& bossToWorld) {
    auto* boss = dynamic_cast<Boss*>(getParent());
    if (!boss) return;
    const int64_t now = eng::Director::instance().getTotalFrames();
    // A hit on frame 100 tints frames 100 to 104; on 105 the difference is 5 and white returns.
    // This line sets the boss's colour on every draw, so a tint set elsewhere is overwritten.
    boss->setColor(hitFrame_ >= 0 && now - hitFrame_ < kFlashFrames ? kFlashTint : kPlain);

    if (!boss->hpBarBg) return;
    // Where the frame would be drawn, on the screen; moved back inside the field if it is not.
    const eng::Size size = boss->hpBarBg->getContentSize();
    const eng::Rect seen = bossToWorld.applyToRect(
        eng::Rect(frameHome_.x, frameHome_.y - size.height * 0.5f, size.width, size.height));
    const float right = eng::Director::kDesignWidth - kMargin, top = kFieldTop - kMargin;
    const float bottom = kFieldBottom + kMargin;
    eng::Vec2 shift;
    if (seen.getMinX() < kMargin) shift.x = kMargin - seen.getMinX();
    else if (seen.getMaxX() > right) shift.x = right - seen.getMaxX();
    if (seen.getMaxY() > top) shift.y = top - seen.getMaxY();
    else if (seen.getMinY() < bottom) shift.y = bottom - seen.getMinY();
    // The shift is in screen units, so it is added after the transform and then taken back into
    // the boss's space. Starting from frameHome_ keeps shifts from piling up.
    const eng::Vec2 place = bossToWorld.inverted().apply(bossToWorld.apply(frameHome_) + shift);
    boss->hpBarBg->setPosition(place);
    if (boss->hpBar) boss->hpBar->setPosition(place + barOffset_);
}
