/*
 * Builds a battle that is held before its start and moves its bullets by hand. SetUp writes the
 * default save before the battle is built from it. stepBullets then drives the bullets that
 * bulletOn put in the field's list.
 */
#include "support/BattleField.h"

#include "battle/enemies/Bullet.h"
#include "engine/RefPtr.h"
#include "save/SaveDatabase.h"
#include "support/Battles.h"

#include <vector>

namespace test {

Bullet* bulletOn(GameScene& battle, eng::Vec2 at, float speed, bool moving, int kind, float heading, float turn,
                 float accel) {
    Bullet* bullet = Bullet::create(kind);
    if (!bullet) return nullptr;
    bullet->stopAllActions();
    bullet->setScale(1);
    bullet->initState(at, heading, turn, speed, accel);
    bullet->state().movingState = moving;
    battle.field.add(battle.field.bullets, bullet, 99);
    return bullet;
}

void BattleField::SetUp() {
    TestWorld::SetUp();
    ASSERT_TRUE(SaveDatabase::createDefaults());
    holdNewBattle();
}

void BattleField::holdNewBattle() {
    battle = enterBattle();
    // The assertion leaves this function on null, before the lines below use the pointer.
    ASSERT_NE(battle, nullptr);
    holdBeforeStart(*battle);
    ASSERT_TRUE(battle->field.bullets.empty());
    parkShip(kShipHome);
}

void BattleField::stepBullets(int frames) {
    for (int i = 0; i < frames; ++i) {
        stepFrames(1);
        // A copy that holds references: a bullet that leaves the field during its own move neither
        // upsets this loop nor is freed under it.
        std::vector<eng::RefPtr<Bullet>> field = battle->field.bullets.nodes();
        for (auto& bullet : field)
            if (bullet->getMovingState()) bullet->move();
    }
}

}  // namespace test
