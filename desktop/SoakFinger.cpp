/*
 * Drags the ship out through the open top door by queueing touch events, one step per frame:
 * press, move across, move up, lift. The step counter carries the drag from one beforeFrame call
 * to the next, and losing the open door or the battle resets it.
 */
#include "desktop/SoakFinger.h"

#include "battle/GameScene.h"
#include "desktop/RunRecorder.h"
#include "engine/Director.h"

namespace {

const eng::Vec2 kPress{621.0f, 500.0f};  // where the finger comes down: the lower field
constexpr float kRise = 2400.0f;         // finger travel up: far past the door whatever the ship's height

}  // namespace

void SoakFinger::beforeFrame(int64_t frame) {
    eng::EventDispatcher& input = eng::Director::instance().eventDispatcher();
    GameScene* battle = RunRecorder::runningBattle();
    const bool open = battle && battle->ship && battle->run.topDoorOpen && !battle->run.isExiting &&
                      !battle->run.isOver && !battle->run.isPaused && !battle->run.notStarted;
    if (!open) {
        // A finger still down is lifted before the drag is dropped, so the game is not left with a
        // touch that never ends.
        if (step_) input.queueTouchEnded(kTouchId, kPress);
        step_ = 0;
        return;
    }
    switch (step_) {
        case 0:
            if (frame < nextTry_) return;
            // The ship follows the finger 1.4 times as far.
            across_ = (battle->visibleSize.width / 2 - battle->ship->getPositionX()) / battle->drag.dragRatio;
            input.queueTouchBegan(kTouchId, kPress);
            ++drags_;
            step_ = 1;
            return;
        case 1:
            input.queueTouchMoved(kTouchId, kPress + eng::Vec2(across_, 0));
            step_ = 2;
            return;
        case 2:
            // Positions are absolute, so the sideways part is repeated. Dividing by the ratio
            // makes kRise the ship's travel: at 1.4 the finger rises about 1714.
            input.queueTouchMoved(kTouchId, kPress + eng::Vec2(across_, kRise / battle->drag.dragRatio));
            step_ = 3;
            return;
        default:
            input.queueTouchEnded(kTouchId, kPress + eng::Vec2(across_, kRise / battle->drag.dragRatio));
            step_ = 0;
            // A lift in frame 100 allows the next press from frame 130.
            nextTry_ = frame + kRetryFrames;
            return;
    }
}
