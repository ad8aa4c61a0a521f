#pragma once

#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/Scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test {

// A clean director before and after each test, with a running scene to hang nodes in and a
// way to step whole frames.
class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    eng::Director& director() { return eng::Director::instance(); }
    eng::Scene* runScene();             // a fresh scene, running from now on
    void stepFrames(int count);          // that many director frames
    eng::Node* addNode(eng::Node* parent = nullptr);  // a plain node in the running scene (or parent)
};

// A node that counts how many of its kind are alive, to see when one is really freed.
class CountedNode : public eng::Node {
public:
    static inline int alive = 0;
    CountedNode() { ++alive; }
    ~CountedNode() override { --alive; }
    static CountedNode* create() { return eng::createAutoreleased<CountedNode>(); }
};

// A scene that writes down when it enters and exits.
class TracingScene : public eng::Scene {
public:
    static TracingScene* create(std::vector<std::string>* trace, std::string name);
    bool init(std::vector<std::string>* trace, std::string name);
    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    ~TracingScene() override;

private:
    std::vector<std::string>* trace_ = nullptr;  // shared with the test
    std::string name_;                           // prefix of its entries
};

}  // namespace test
