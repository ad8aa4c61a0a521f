#pragma once

#include "battle/GameScene.h"
#include "engine/Vec2.h"

namespace eng {
class Node;
}

namespace test {

// Battles for tests, built by the game's own path: the scene GameScene::createScene makes, from
// what the save file says now, running as the director's scene.

// The battle a scene holds; null for no scene or a scene without one.
GameScene* battleIn(const eng::Node* scene);
// The battle of the running scene, or null.
GameScene* runningBattle();
// What was running goes, and a new battle becomes the running scene, still in its intro. Null,
// with the test failed, when no battle was built.
GameScene* enterBattle();
// The intro never ends, so the stage never starts: no clock, no schedules, no pattern timer,
// and no emitter on the field.
void holdBeforeStart(GameScene& battle);
// The ship stands at `at` and stays there.
void parkShip(GameScene& battle, eng::Vec2 at);

}  // namespace test
