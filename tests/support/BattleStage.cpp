#include "support/BattleStage.h"

#include "app/GameEvents.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "save/SaveDatabase.h"
#include "save/SaveStatements.h"
#include "support/BattleProbes.h"
#include "support/Battles.h"

namespace test {

void BattleStage::SetUp() {
    TestWorld::SetUp();
    ASSERT_TRUE(SaveDatabase::createDefaults());
    GameEvents::clear();
}

void BattleStage::TearDown() {
    // A test that left the engine paused must not leave the next one frozen, nor one frame
    // late: a frame the engine spent paused leaves what starts between frames waiting for one
    // more, until a frame runs in full.
    eng::Director::instance().resume();
    stepFrames(1);
    TestWorld::TearDown();
}

void BattleStage::setStage(int stage) { ASSERT_TRUE(SaveDatabase::write(SaveStatements::kUpdateStages, stage, stage)); }

void BattleStage::setCoins(int coin) { ASSERT_TRUE(SaveDatabase::write(SaveStatements::kUpdateCoinAndGain, coin, 0)); }

void BattleStage::ownShop() {
    ASSERT_TRUE(SaveDatabase::write(SaveStatements::kUpdateUpgrade, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                    0, 0, 0));
}

void BattleStage::setCoinLevel(int level) {
    ASSERT_TRUE(SaveDatabase::write(SaveStatements::kUpdateUpgrade, 0, level, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                    0, 0, 0, 0));
}

GameScene* BattleStage::enter() {
    battle = enterBattle();
    return battle;
}

GameScene* BattleStage::start() {
    if (!enter()) return nullptr;
    stepFrames(kIntroFrames);
    // A frame that the engine spent paused (a pause or a shop in the test before) can leave what
    // is started between frames one frame late.
    for (int late = 0; late < 2 && battle->run.notStarted; ++late) stepFrames(1);
    EXPECT_FALSE(battle->run.notStarted);
    silenceEnemies();
    return battle;
}

void BattleStage::silenceEnemies() {
    battle->unschedule("preChangeShoot");
    battle->unschedule("BossChangeShoot");
    battle->field.shooters.clear();
    while (!battle->field.bullets.empty())
        battle->field.remove(battle->field.bullets, battle->field.bullets.back().get());
}

bool BattleStage::pictureIs(const eng::Node* node, const std::string& name) { return shows(node, name); }

int BattleStage::childrenShowing(const eng::Node* parent, const std::string& picture) {
    int n = 0;
    for (const eng::Node* child : parent->getChildren())
        if (pictureIs(child, picture)) ++n;
    return n;
}

eng::Node* BattleStage::labelReading(const eng::Node* parent, const std::string& text) {
    for (eng::Node* child : parent->getChildren())
        if (auto* label = dynamic_cast<eng::Label*>(child); label && label->getString() == text) return label;
    return nullptr;
}

}  // namespace test
