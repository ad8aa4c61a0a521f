/*
 * Builds a battle through the director, finds it in its scene and quiets parts of it. enterBattle
 * resets the director before it creates the new scene, then looks for the battle among the scene's
 * direct children, the same search runningBattle makes on whatever runs now.
 */
#include "support/Battles.h"

#include "battle/Ship.h"
#include "engine/Director.h"
#include "engine/Scene.h"

#include <gtest/gtest.h>

namespace test {

GameScene* battleIn(const eng::Node* scene) {
    if (!scene) return nullptr;
    for (eng::Node* child : scene->getChildren())
        if (auto* battle = dynamic_cast<GameScene*>(child)) return battle;
    return nullptr;
}

GameScene* runningBattle() { return battleIn(eng::Director::instance().getRunningScene()); }

GameScene* enterBattle() {
    eng::Director::instance().reset();
    eng::Scene* scene = GameScene::createScene();
    eng::Director::instance().runWithScene(scene);
    GameScene* battle = battleIn(scene);
    if (!battle) ADD_FAILURE() << "no battle was built";
    return battle;
}

void holdBeforeStart(GameScene& battle) {
    battle.stopAllActions();
    battle.field.shooters.clear();
}

void parkShip(GameScene& battle, eng::Vec2 at) {
    battle.ship->stopAllActions();
    battle.ship->setPosition(at);
    // Position and destination must agree, or the ship would still have somewhere to go.
    battle.ship->setDestination(at);
}

}  // namespace test
