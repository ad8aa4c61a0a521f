/*
 * Resets the director on both sides of a test and supplies scenes, nodes and whole frames in
 * between. TracingScene adds an entry to the test's own list at each lifecycle step, after the
 * base class has done its part.
 */
#include "support/EngineFixture.h"

namespace test {

void EngineFixture::SetUp() { director().reset(); }

void EngineFixture::TearDown() { director().reset(); }

eng::Scene* EngineFixture::runScene() {
    eng::Scene* scene = eng::Scene::create();
    director().runWithScene(scene);
    return scene;
}

void EngineFixture::stepFrames(int count) {
    for (int i = 0; i < count; ++i) director().stepFrame();
}

eng::Node* EngineFixture::addNode(eng::Node* parent) {
    // Without a parent the node goes into the running scene, so runScene must have been called
    // first.
    if (!parent) parent = director().getRunningScene();
    eng::Node* node = eng::Node::create();
    parent->addChild(node);
    return node;
}

TracingScene* TracingScene::create(std::vector<std::string>* trace, std::string name) {
    return eng::createAutoreleased<TracingScene>(trace, std::move(name));
}

bool TracingScene::init(std::vector<std::string>* trace, std::string name) {
    trace_ = trace;
    name_ = std::move(name);
    return Scene::init();
}

void TracingScene::onEnter() {
    Scene::onEnter();
    trace_->push_back(name_ + " enter");
}

void TracingScene::onExit() {
    Scene::onExit();
    trace_->push_back(name_ + " exit");
}

void TracingScene::cleanup() {
    Scene::cleanup();
    trace_->push_back(name_ + " cleanup");
}

// Even the destructor writes, so the test's list must outlive the last reference to the scene.
TracingScene::~TracingScene() { trace_->push_back(name_ + " freed"); }

}  // namespace test
