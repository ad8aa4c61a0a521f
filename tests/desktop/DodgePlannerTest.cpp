#include "desktop/DodgePlanner.h"

#include "arsenal/ItemKind.h"
#include "battle/GameScene.h"
#include "battle/Ship.h"
#include "battle/enemies/Bullet.h"
#include "support/BattleField.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class DodgePlannerTest : public test::BattleField {};

// The autopilot dodges what it predicts, so its prediction must be the battle's own motion: every
// kind, turning and speeding up, caught by the smog, homing after the ship, backing away from
// the super shield and lost in stealth, stepped side by side with the battle for two seconds.
TEST_F(DodgePlannerTest, APredictedBulletGoesExactlyWhereTheBattleMovesItFrameByFrame) {
    struct Case {
        const char* what;
        bool smog, superShield, stealth;
    };
    const Case cases[] = {
        {"plain", false, false, false},
        {"under the smog", true, false, false},
        {"beside a super shield", false, true, false},
        {"in stealth", false, false, true},
    };
    const int kinds[] = {Bullet::kStraight, Bullet::kCurving, Bullet::kHoming,
                         Bullet::kSpare,    Bullet::kMine,    Bullet::kRain};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        battle->arsenal.slowActive = c.smog;
        battle->record.itemLevel[ItemKind::kSlow] = 7;
        battle->ship->superShieldOn = c.superShield;
        battle->run.isStealth = c.stealth;

        std::vector<Bullet*> bullets;
        std::vector<DodgePlanner::Flight> predicted;
        float x = 100;
        for (int kind : kinds) {
            // one that flies straight and one that turns and speeds up, of every kind
            bullets.push_back(test::bulletOn(*battle, {x, 1800}, 6, true, kind, 0.27f));
            bullets.push_back(test::bulletOn(*battle, {x + 60, 1500}, 3, true, kind, 0.6f, 0.004f, 0.05f));
            x += 170;
        }
        for (Bullet* b : bullets) {
            ASSERT_NE(b, nullptr);
            predicted.push_back(DodgePlanner::flightOf(*b));
        }
        for (int frame = 1; frame <= 120; ++frame) {
            const eng::Vec2 ship = battle->getMyShipPosition();
            for (std::size_t i = 0; i < bullets.size(); ++i)
                DodgePlanner::step(*battle, *bullets[i], ship, predicted[i]);
            stepBullets();
            for (std::size_t i = 0; i < bullets.size(); ++i) {
                const BulletState& b = bullets[i]->state();
                ASSERT_EQ(b.position.x, predicted[i].position.x)
                    << "bullet " << i << " of kind " << b.type << ", frame " << frame;
                ASSERT_EQ(b.position.y, predicted[i].position.y)
                    << "bullet " << i << " of kind " << b.type << ", frame " << frame;
                ASSERT_EQ(b.angle, predicted[i].angle) << "bullet " << i << ", frame " << frame;
                ASSERT_EQ(b.speed, predicted[i].speed) << "bullet " << i << ", frame " << frame;
            }
        }
        for (Bullet* b : bullets) battle->field.remove(battle->field.bullets, b);
    }
}

}  // namespace
