#include "support/BattleField.h"

#include "battle/enemies/Bullet.h"
#include "engine/Director.h"
#include "engine/RefPtr.h"
#include "engine/Scene.h"
#include "save/SaveDatabase.h"

#include <vector>

namespace test {

Bullet* bulletOn(GameScene& battle, eng::Vec2 at, float speed, bool moving, int kind, float heading, float turn,
                 float accel) {
    Bullet* bullet = Bullet::create(kind);
    if (!bullet) return nullptr;
    bullet->stopAllActions();
    bullet->setScale(1);
    bullet->initState(at, heading, turn, speed, accel);
    bullet->movingState = moving;
    battle.field.add(battle.field.bullets, bullet, 99);
    return bullet;
}

void BattleField::SetUp() {
    TestWorld::SetUp();
    ASSERT_TRUE(SaveDatabase::createDefaults());
    eng::Scene* scene = GameScene::createScene();
    eng::Director::instance().runWithScene(scene);
    for (eng::Node* child : scene->getChildren())
        if (auto* found = dynamic_cast<GameScene*>(child)) battle = found;
    ASSERT_NE(battle, nullptr);
    battle->stopAllActions();  // the intro never ends: the stage does not start
    battle->field.shooters.clear();
    ASSERT_TRUE(battle->field.bullets.empty());
    parkShip({kW / 2, kH / 2 - 300});
}

void BattleField::parkShip(eng::Vec2 at) {
    battle->ship->stopAllActions();
    battle->ship->setPosition(at);
    battle->ship->setDestination(at);
}

void BattleField::stepBullets(int frames) {
    for (int i = 0; i < frames; ++i) {
        stepFrames(1);
        std::vector<eng::RefPtr<Bullet>> field = battle->field.bullets;
        for (auto& bullet : field)
            if (bullet->getMovingState()) bullet->move();
    }
}

}  // namespace test
