#include "support/BattleStage.h"

#include "app/GameEvents.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "save/SaveDatabase.h"
#include "save/SaveStatements.h"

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
    eng::Director::instance().reset();
    eng::Scene* scene = GameScene::createScene();
    eng::Director::instance().runWithScene(scene);
    battle = nullptr;
    for (eng::Node* child : scene->getChildren())
        if (auto* found = dynamic_cast<GameScene*>(child)) battle = found;
    EXPECT_NE(battle, nullptr);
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

void BattleStage::parkShip(eng::Vec2 at) {
    battle->ship->stopAllActions();
    battle->ship->setPosition(at);
    battle->ship->setDestination(at);
}

void BattleStage::silenceEnemies() {
    battle->unschedule("preChangeShoot");
    battle->unschedule("BossChangeShoot");
    battle->field.shooters.clear();
    while (!battle->field.bullets.empty())
        battle->field.remove(battle->field.bullets, battle->field.bullets.back().get());
}

bool BattleStage::pictureIs(const eng::Node* node, const std::string& name) {
    auto* sprite = dynamic_cast<const eng::Sprite*>(node);
    if (!sprite || !sprite->getTexture()) return false;
    const std::string& key = sprite->getTexture()->getKey();
    return key.size() >= name.size() && key.compare(key.size() - name.size(), name.size(), name) == 0;
}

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
