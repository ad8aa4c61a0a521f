#include "battle/enemies/BulletLife.h"

#include "battle/enemies/Bullet.h"
#include "engine/Action.h"
#include "engine/ActionManager.h"
#include "engine/Director.h"
#include "engine/Ease.h"

namespace {

// Drives the clock from among the actions: it steps when they step, and never ends.
class LifeTick : public eng::Action {
public:
    bool init(BulletLife* clock) {
        clock_ = clock;
        return clock != nullptr;
    }
    void step(int64_t frames) override {
        clock_->tick(frames, eng::Director::instance().actionManager().currentUpdate());
    }
    bool isDone() const override { return false; }
    LifeTick* clone() const override { return eng::createAutoreleased<LifeTick>(clock_); }

private:
    BulletLife* clock_ = nullptr;  // the node it runs on
};

// The fraction of an eased stretch that `frames` of `length` have covered, worked exactly as a
// running action works it, so that the scales are the very ones the actions showed.
float eased(eng::Ease::Curve curve, int64_t frames, int64_t length) {
    const auto t = static_cast<float>(static_cast<double>(frames) / static_cast<double>(length));
    return eng::Ease::apply(curve, t, 0.0f);
}

// A scale on its way from `from` to `to`, a fraction `t` of the way along (as a scaling action
// puts it: exactly `to` at the end).
float between(float from, float to, float t) { return t == 1.0f ? to : from + (to - from) * t; }

}  // namespace

// ---------------------------------------------------------------- creation

BulletLife* BulletLife::create() { return eng::createAutoreleased<BulletLife>(); }

bool BulletLife::init() {
    if (!eng::Node::init()) return false;
    return runAction(eng::createAutoreleased<LifeTick>(this)) != nullptr;
}

BulletLife::~BulletLife() {
    // Bullets leave as they exit the battle; any still here keep the age they reached.
    for (Bullet* bullet : newcomers_) bullet->clock_ = nullptr;
    for (auto& list : born_)
        for (Bullet* bullet : list) {
            bullet->lifeAge_ = ticks_ - bullet->lifeBase_;
            bullet->clock_ = nullptr;
        }
}

// ---------------------------------------------------------------- the bullets

void BulletLife::admit(Bullet* bullet) {
    if (!bullet || bullet->clock_ || bullet->lifeOver_) return;
    bullet->clock_ = this;
    ++admitted_;
    if (bullet->lifeAged_) {
        // Back on a battle: it goes on from the age it had.
        place(bullet, ticks_ - bullet->lifeAge_);
        return;
    }
    bullet->lifeSlot_ = newcomers_.size();
    newcomers_.push_back(bullet);
}

void BulletLife::dismiss(Bullet* bullet) {
    if (!bullet || bullet->clock_ != this) return;
    if (bullet->lifeAged_) bullet->lifeAge_ = ticks_ - bullet->lifeBase_;
    take(bullet);
    bullet->clock_ = nullptr;
    --admitted_;
}

void BulletLife::place(Bullet* bullet, int64_t base) {
    std::vector<Bullet*>& list = listOf(base);
    bullet->lifeBase_ = base;
    bullet->lifeAged_ = true;
    bullet->lifeSlot_ = list.size();
    list.push_back(bullet);
}

void BulletLife::take(Bullet* bullet) {
    std::vector<Bullet*>& list = bullet->lifeAged_ ? listOf(bullet->lifeBase_) : newcomers_;
    const std::size_t slot = bullet->lifeSlot_;
    if (slot >= list.size() || list[slot] != bullet) return;
    list[slot] = list.back();
    list[slot]->lifeSlot_ = slot;
    list.pop_back();
}

// ---------------------------------------------------------------- time

void BulletLife::tick(int64_t frames, uint64_t update) {
    if (frames <= 0) return;
    // A newcomer born in an earlier update counts this one; one born during it (or in the frame
    // before its update ran) starts with the next, as its actions would have.
    std::size_t bornNow = 0;
    for (Bullet* bullet : newcomers_) {
        if (update > bullet->lifeStamp_) {
            place(bullet, ticks_);
        } else {
            bullet->lifeSlot_ = bornNow;
            newcomers_[bornNow++] = bullet;
        }
    }
    newcomers_.resize(bornNow);
    for (int64_t i = 0; i < frames; ++i) tickOnce();
    for (Bullet* bullet : newcomers_) place(bullet, ticks_);
    newcomers_.clear();
}

void BulletLife::tickOnce() {
    const int64_t now = ++ticks_;
    // Swelling in: the same scale for all born on the same tick; flying from the end of it.
    for (int64_t age = 1; age <= kSwellFrames; ++age) {
        const std::vector<Bullet*>& list = listOf(now - age);
        if (list.empty()) continue;
        const float scale = between(0.0f, 1.0f, eased(eng::Ease::Curve::BackOut, age, kSwellFrames));
        for (Bullet* bullet : list) bullet->setScale(scale, scale);
        if (age == kSwellFrames)
            for (Bullet* bullet : list) bullet->ChangeState();
    }
    // Shrinking away from whatever scale it had when the time came (a bullet falling into the
    // black hole may be smaller already), and done at the end.
    for (int64_t age = kFadeStart; age <= kLifeFrames; ++age) {
        std::vector<Bullet*>& list = listOf(now - age);
        if (list.empty()) continue;
        const float t = eased(eng::Ease::Curve::BackIn, age - kFadeStart, kFadeFrames);
        for (Bullet* bullet : list) {
            if (age == kFadeStart) {
                bullet->fadeFromX_ = bullet->getScaleX();
                bullet->fadeFromY_ = bullet->getScaleY();
            }
            bullet->setScale(between(bullet->fadeFromX_, 0.0f, t), between(bullet->fadeFromY_, 0.0f, t));
        }
        if (age < kLifeFrames) continue;
        for (Bullet* bullet : list) {
            bullet->setSelfDie();
            bullet->lifeOver_ = true;
            bullet->lifeAge_ = kLifeFrames;
            bullet->clock_ = nullptr;
        }
        admitted_ -= list.size();
        list.clear();
    }
}

std::vector<Bullet*>& BulletLife::listOf(int64_t base) {
    const int64_t index = ((base % kRing) + kRing) % kRing;
    return born_[static_cast<std::size_t>(index)];
}
