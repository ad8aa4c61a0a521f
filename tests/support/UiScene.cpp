/*
 * Runs a fresh scene on the shared director and passes fingers straight to its dispatcher, with no
 * frame needed in between. The renderer is a member that the director only points to, so the two
 * are tied for the life of the object.
 */
#include "support/UiScene.h"

#include "engine/AffineTransform.h"
#include "engine/Director.h"
#include "engine/Scene.h"

namespace test {

namespace {
eng::Director& director() { return eng::Director::instance(); }
}  // namespace

UiScene::UiScene() {
    director().reset();
    scene_ = eng::Scene::create();
    director().runWithScene(scene_);
    director().setRenderer(&renderer_);
}

// The body runs before members are destroyed, so the director is reset while renderer_ still
// exists.
UiScene::~UiScene() { director().reset(); }

void UiScene::add(eng::Node* node, int z) { scene_->addChild(node, z); }

void UiScene::press(eng::Vec2 at, int finger) { director().eventDispatcher().dispatchTouchBegan(finger, at); }
void UiScene::move(eng::Vec2 to, int finger) { director().eventDispatcher().dispatchTouchMoved(finger, to); }
void UiScene::lift(eng::Vec2 at, int finger) { director().eventDispatcher().dispatchTouchEnded(finger, at); }
void UiScene::cancel(eng::Vec2 at, int finger) { director().eventDispatcher().dispatchTouchCancelled(finger, at); }

void UiScene::tap(eng::Vec2 at, int finger) {
    press(at, finger);
    lift(at, finger);
}

void UiScene::frames(int count) {
    for (int i = 0; i < count; ++i) director().stepFrame();
}

const RecordingRenderer& UiScene::draw() {
    renderer_.beginFrame();
    // Without a running scene the result is an empty frame.
    if (eng::Scene* running = director().getRunningScene()) running->visit(renderer_, eng::AffineTransform::identity());
    renderer_.endFrame();
    return renderer_;
}

}  // namespace test
