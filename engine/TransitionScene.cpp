/*
 * Runs two scenes side by side for the length of a slide. setOutScene comes before onEnter, which
 * starts the moves and a timer; the timer asks the director for the incoming scene, and handOver
 * settles both scenes. Input goes off in onEnter and comes back only in handOver, so a change that
 * has begun must reach it.
 */
#include "engine/TransitionScene.h"

#include "engine/CallFunc.h"
#include "engine/DelayTime.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/MoveTo.h"
#include "engine/Sequence.h"

namespace eng {

bool TransitionScene::init(float duration, Scene* incoming) {
    if (!Scene::init()) return false;
    if (!incoming) {
        ENG_LOG("TransitionScene: no scene to bring on");
        return false;
    }
    in_ = incoming;
    duration_ = duration;
    return true;
}

void TransitionScene::setOutScene(Scene* outgoing) {
    out_ = outgoing;
    if (outgoing) outRestingPlace_ = outgoing->getPosition();
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    Director::instance().eventDispatcher().setEnabled(false);
    // With home (0, 0) and offset (1080, 0), the incoming scene goes from (1080, 0) to (0, 0) and
    // the outgoing one from its resting place to 1080 further left. The offset is applied before
    // in_ enters, so it never shows at home first.
    Vec2 offset = entryOffset();
    Vec2 home = in_->getPosition();
    in_->setPosition(home + offset);
    in_->onEnter();
    in_->runAction(MoveTo::create(duration_, home));
    if (out_) out_->runAction(MoveTo::create(duration_, outRestingPlace_ - offset));
    runAction(Sequence::create(DelayTime::create(duration_), CallFunc::create([this] { finish(); })));
}

void TransitionScene::finish() { Director::instance().replaceScene(in_.get()); }

void TransitionScene::handOver(Scene* next) {
    // A second call must not exit or clean up the scenes again.
    if (handedOver_) return;
    handedOver_ = true;
    Director::instance().eventDispatcher().setEnabled(true);
    if (out_) {
        if (out_->isRunning()) out_->onExit();
        out_->cleanup();
        // The slide left it off screen; a scene that is shown again must stand where it stood.
        out_->setPosition(outRestingPlace_);
        out_.reset();
    }
    // Replaced by something else before the slide ended: the incoming scene never took over.
    if (in_.get() != next) {
        if (in_->isRunning()) in_->onExit();
        in_->cleanup();
    }
}

// The two scenes are not added as children, so they are drawn here, the incoming one last and
// therefore on top.
void TransitionScene::visit(Renderer& renderer, const AffineTransform& parentToWorld) {
    if (!isVisible()) return;
    AffineTransform toWorld = getNodeToParentTransform().then(parentToWorld);
    if (out_) out_->visit(renderer, toWorld);
    in_->visit(renderer, toWorld);
}

}  // namespace eng
