#pragma once

#include "engine/RefPtr.h"
#include "engine/Scene.h"
#include "engine/Vec2.h"

namespace eng {

// A scene change that takes time: the incoming scene slides in over the outgoing one. While
// it runs, both scenes are live (their actions go on) but input is switched off; at the end the
// outgoing scene exits and is cleaned up, and the incoming one simply stays on as the running
// scene, without entering a second time.
class TransitionScene : public Scene {
public:
    bool init(float duration, Scene* incoming);  // fails without an incoming scene

    Scene* getInScene() const { return in_.get(); }
    Scene* getOutScene() const { return out_.get(); }
    float getDuration() const { return duration_; }

    // director side
    void setOutScene(Scene* outgoing);  // the scene on screen when the change starts
    void handOver(Scene* next);          // the change ends: `next` is what runs from now on

    // life cycle and drawing
    void onEnter() override;
    void visit(Renderer& renderer, const AffineTransform& parentToWorld) override;

protected:
    // Where the incoming scene starts, as an offset from its resting place; the outgoing one
    // leaves by the opposite offset.
    virtual Vec2 entryOffset() const = 0;

private:
    void finish();  // the slide is over: hand the screen to the incoming scene

    RefPtr<Scene> in_;       // the scene being brought on
    RefPtr<Scene> out_;      // the scene being taken off (none for a first scene)
    Vec2 outRestingPlace_;   // where the outgoing scene stood, restored when it leaves
    float duration_ = 0.0f;  // seconds the slide takes
    bool handedOver_ = false;  // the change has ended
};

}  // namespace eng
