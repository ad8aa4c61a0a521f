/*
 * Plays an animation on a sprite by working out a picture index from the frames elapsed. Starting
 * saves the sprite's texture and rectangle, each step reaches advanceTo, and stopping may put the
 * saved look back. A target that is no sprite still uses up the duration but shows nothing.
 */
#include "engine/Animate.h"

#include "engine/FrameTime.h"
#include "engine/Log.h"
#include "engine/Sprite.h"

#include <algorithm>
#include <cmath>

namespace eng {

Animate* Animate::create(Animation* animation) {
    if (!animation) {
        ENG_LOG("Animate: no animation to play");
        return nullptr;
    }
    return createAutoreleased<Animate>(animation);
}

bool Animate::init(Animation* animation) {
    animation_ = animation;
    framesPerPicture_ = framesFromSeconds(animation->getDelayPerUnit());
    if (!initWithDuration(0.0f)) return false;
    auto pictures = static_cast<int64_t>(animation->getFrames().size());
    // Built from whole frames per picture, so pictures last equally long: 3 frames, 4 pictures and
    // 2 loops make 24.
    setDurationFrames(framesPerPicture_ * pictures * static_cast<int64_t>(animation->getLoops()));
    return true;
}

// ---------------------------------------------------------------- running

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    sprite_ = dynamic_cast<Sprite*>(target);
    showing_ = false;
    if (!sprite_) {
        ENG_LOG("Animate: the target is no sprite; nothing is shown");
        return;
    }
    originalTexture_ = sprite_->getTexture();
    originalRect_ = sprite_->getTextureRect();
}

void Animate::stop() {
    // Must run before sprite_ is cleared; if no picture was shown there is nothing to undo.
    if (sprite_ && animation_->getRestoreOriginalFrame() && showing_) {
        sprite_->setTexture(originalTexture_.get());
        sprite_->setTextureRect(originalRect_);
    }
    sprite_ = nullptr;
    originalTexture_ = nullptr;
    ActionInterval::stop();
}

void Animate::advanceTo(double frames) {
    const auto& pictures = animation_->getFrames();
    if (!sprite_ || pictures.empty()) return;
    std::size_t count = pictures.size();
    std::size_t total = count * animation_->getLoops();
    std::size_t unit = total - 1;  // the last picture, for an animation that takes no time
    // With 3 frames per picture, 4 pictures and 2 loops, frame 13 gives unit 4, picture 0 of the
    // second loop; frame 24 would give 8 and is held at 7, the last picture.
    if (framesPerPicture_ > 0)
        unit = std::min(total - 1,
                        static_cast<std::size_t>(std::max(0.0, frames) / static_cast<double>(framesPerPicture_)));
    showPicture(unit % count);
}

void Animate::update(float t) { advanceTo(static_cast<double>(t) * static_cast<double>(duration_)); }

void Animate::showPicture(std::size_t index) {
    // An index left from an earlier run cannot match, since starting resets showing_.
    if (showing_ && index == shown_) return;
    shown_ = index;
    showing_ = true;
    sprite_->setTexture(animation_->getFrames()[index].get());
}

Animate* Animate::clone() const { return Animate::create(animation_.get()); }

// Copies the picture list last to first; the delay, loops and restore setting carry over.
Animate* Animate::reverse() const {
    std::vector<Texture*> backwards;
    const auto& pictures = animation_->getFrames();
    for (auto it = pictures.rbegin(); it != pictures.rend(); ++it) backwards.push_back(it->get());
    Animation* reversed = Animation::create(backwards, animation_->getDelayPerUnit(), animation_->getLoops());
    reversed->setRestoreOriginalFrame(animation_->getRestoreOriginalFrame());
    return Animate::create(reversed);
}

}  // namespace eng
