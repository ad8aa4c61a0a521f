#pragma once

#include "engine/ActionInterval.h"
#include "engine/Animation.h"
#include "engine/Rect.h"
#include "engine/RefPtr.h"

namespace eng {

class Sprite;

// Plays an Animation on a sprite: each picture stays for the animation's delay, counted in
// whole frames, and the last one stays when the run is over, unless the animation asks for the
// sprite's own picture back. On a node that is not a sprite it does nothing but take its time.
class Animate : public ActionInterval {
public:
    static Animate* create(Animation* animation);
    bool init(Animation* animation);
    Animation* getAnimation() const { return animation_.get(); }

    // running
    void startWithTarget(Node* target) override;
    void stop() override;
    void advanceTo(double frames) override;
    void update(float t) override;
    Animate* clone() const override;
    Animate* reverse() const override;  // the pictures in the opposite order

private:
    void showPicture(std::size_t index);

    RefPtr<Animation> animation_;      // what is played
    int64_t framesPerPicture_ = 0;     // game frames each picture stays
    Sprite* sprite_ = nullptr;         // the target, when it is a sprite (not retained)
    RefPtr<Texture> originalTexture_;  // what the sprite showed before
    Rect originalRect_;                // and which part of it
    std::size_t shown_ = 0;            // index of the picture shown now
    bool showing_ = false;             // a picture of the animation is on the sprite
};

}  // namespace eng
