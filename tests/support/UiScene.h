#pragma once

#include "engine/Vec2.h"
#include "support/RecordingRenderer.h"

namespace eng {
class Node;
class Scene;
}  // namespace eng

namespace test {

// A running scene for tests of what is on screen: the director is reset and runs a fresh
// scene while this lives, fingers are delivered at once, and frames are stepped and drawn
// into a recording renderer. On the way out the director is reset again.
class UiScene {
public:
    UiScene();
    ~UiScene();
    UiScene(const UiScene&) = delete;
    UiScene& operator=(const UiScene&) = delete;

    eng::Scene* scene() const { return scene_; }
    void add(eng::Node* node, int z = 0);

    // fingers, in design coordinates
    void press(eng::Vec2 at, int finger = 0);
    void move(eng::Vec2 to, int finger = 0);
    void lift(eng::Vec2 at, int finger = 0);
    void cancel(eng::Vec2 at, int finger = 0);
    void tap(eng::Vec2 at, int finger = 0);  // press and lift on the spot

    // time and drawing
    void frames(int count);  // steps the director, drawing every frame
    const RecordingRenderer& draw();  // one frame's drawing only, no time passes
    RecordingRenderer& renderer() { return renderer_; }

private:
    eng::Scene* scene_ = nullptr;  // retained by the director
    RecordingRenderer renderer_;   // what the last frame drew
};

}  // namespace test
