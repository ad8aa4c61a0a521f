/*
 * Runs battles in a test world, frame by frame at 60 frames a second, and checks what the battle
 * schedules, shows, saves and hands to the next scene. A test that needs certain progress writes
 * the save database first, because the battle reads it as it is built, and most tests then step
 * through the 150 intro frames before they play. From there they feed in touches or call
 * operations such as PossibleNext, GameOver and removeAllBullet. Results are read from the
 * battle's own parts, the node tree, the recorded audio calls, the GameEvents log and the save
 * file. Many checks fall on an exact frame, so a changed delay or a changed order of work within a
 * frame shows up here.
 */
#include "battle/GameScene.h"

#include "app/GameEvents.h"
#include "arsenal/Energy.h"
#include "arsenal/Item.h"
#include "battle/BattleTags.h"
#include "battle/NewBattle.h"
#include "battle/enemies/Boss.h"
#include "battle/enemies/Bullet.h"
#include "battle/enemies/BulletColors.h"
#include "battle/enemies/Shooter_Guided.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Random.h"
#include "engine/RecordingAudioEngine.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "engine/TransitionSlideInTop.h"
#include "save/SaveDatabase.h"
#include "save/SaveStatements.h"
#include "save/StoredKeys.h"
#include "support/BattleProbes.h"
#include "support/Battles.h"
#include "support/TestAssets.h"
#include "support/TestWorld.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using Kind = eng::RecordingAudioEngine::Kind;

constexpr float kW = 1242;
constexpr float kH = 2208;
// 2.5 s × 60 = 150. The start falls in the last of these frames, so a battle that has run for 149
// frames has not started yet.
constexpr int kIntroFrames = 150;               // StartGame comes 2.5 s after the battle is built
// 1242 / 2 = 621 and 2208 / 2 - 300 = 804; the sums in the drag tests start from this point.
const eng::Vec2 kShipHome(kW / 2, kH / 2 - 300);  // where the ship has flown in to by then

// The part of the save file that a battle reads and writes back. Each field starts at -1, so a
// value the read did not fill in cannot pass for a real 0.
struct UserRow {
    int top = -1, now = -1, coin = -1, gain = -1, bg = -1, fx = -1, boss = -1, bonus = -1;
};

// Gives each test a save file with default values and an empty event log. The helpers that write
// the save file must come before enter or started, since a battle already built keeps the values
// it read.
class GameSceneTest : public test::TestWorld {
protected:
    void SetUp() override {
        TestWorld::SetUp();
        ASSERT_TRUE(SaveDatabase::createDefaults());
        // The log is shared by the whole process, so events of an earlier test would otherwise be
        // found by first and count.
        GameEvents::clear();
    }

    // Takes the current stage first, while the statement wants the top stage first. A failed
    // ASSERT in a helper leaves the helper and not the test, which then goes on with a failure
    // recorded.
    static void setStage(int now, int top) {
        ASSERT_TRUE(SaveDatabase::write(SaveStatements::kUpdateStages, top, now));
    }
    static void setCoins(int coin, int gain) {
        ASSERT_TRUE(SaveDatabase::write(SaveStatements::kUpdateCoinAndGain, coin, gain));
    }
    // Writes all seven equipment values at once, in the order front, middle, back and the four
    // skills, so what a caller does not want has to be given as 0.
    static void equip(int front, int middle, int back, int s1, int s2, int s3, int s4) {
        ASSERT_TRUE(SaveDatabase::write(SaveStatements::kUpdateCharacter, front, middle, back, s1, s2, s3, s4));
    }
    static UserRow user() {
        // The result of the read is not checked here; a failed read shows as -1 in the values the
        // test compares. The arguments follow the order of the statement's columns.
        UserRow r;
        SaveDatabase::read(SaveStatements::kSelectBattleInfo, r.top, r.now, r.coin, r.gain, r.bg, r.fx, r.boss,
                           r.bonus);
        return r;
    }

    // A new battle as the running scene, built from what the save file says now.
    static GameScene* enter() { return test::enterBattle(); }

    // Builds a battle and runs it up to the very frame in which StartGame comes, so 60 more frames
    // make the first second on the clock.
    GameScene* started() {
        GameScene* battle = enter();
        stepFrames(kIntroFrames);
        // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void.
        EXPECT_FALSE(battle->run.notStarted);
        return battle;
    }

    // Puts the test's own label into the battle's slot for the centre label, so that the text and
    // the movement the battle gives it can be read.
    static eng::Label* centreLabelOn(GameScene* battle) {
        auto* label = eng::Label::create("", test::TestAssets::kFont, 40);
        label->setPosition(kW / 2, kH / 2);
        battle->addChild(label);
        battle->nodes.centerLabel = label;
        return label;
    }

    // Adds a bullet through the field, which enters it in the list and in the scene together.
    // Position and colour are set by hand, as no emitter fires it; the colour is a number that
    // BulletColors turns into a real one.
    static Bullet* bulletOn(GameScene* battle, eng::Vec2 at, int color) {
        Bullet* bullet = eng::createAutoreleased<Bullet>();
        bullet->setPosition(at);
        bullet->color = color;
        battle->field.add(battle->field.bullets, bullet, 99);
        return bullet;
    }

    // Finds the splashes by the name of their texture. The battle keeps no list of them that the
    // test could ask, so the battle's direct children are searched.
    static std::vector<eng::Sprite*> splashesOn(GameScene* battle) {
        std::vector<eng::Sprite*> found;
        for (eng::Node* child : battle->getChildren()) {
            auto* sprite = dynamic_cast<eng::Sprite*>(child);
            // A sprite may have no texture, so that is tested before its key is read.
            if (sprite && sprite->getTexture() && sprite->getTexture()->getKey().find("spilt_") != std::string::npos)
                found.push_back(sprite);
        }
        return found;
    }

    // A finger put down at `from` and moved to each point in turn, one frame each.
    void dragThrough(eng::Vec2 from, std::initializer_list<eng::Vec2> points) {
        // The finger stays down at the end. A test that wants a second, separate drag has to call
        // touchEnded first.
        touchBegan(from);
        stepFrames(1);
        for (eng::Vec2 p : points) {
            touchMoved(p);
            stepFrames(1);
        }
    }
};

// ---------------------------------------------------------------- building a stage

// What lies on the battle (a bullet, a boss, the game-over layer) finds its parts from its
// parent: from the battle's own layer, and from no other node; the parts lead back to the
// battle's layer and operations.
TEST_F(GameSceneTest, ItsPartsAreFoundFromTheBattleAloneAndLeadBackToIt) {
    // Here the battle is only built and not run, so the holder scene is searched for the one child
    // that is a GameScene.
    eng::Scene* holder = newBattleScene();
    ASSERT_NE(holder, nullptr);
    GameScene* battle = nullptr;
    for (eng::Node* child : holder->getChildren())
        if (auto* found = dynamic_cast<GameScene*>(child)) battle = found;
    ASSERT_NE(battle, nullptr);

    BattleParts* parts = BattleParts::of(battle);
    // These compare addresses: the parts have to be the battle itself, not copies of it. The casts
    // are needed because GameScene has several bases, and each base can lie at its own address
    // within the object.
    EXPECT_EQ(parts, static_cast<BattleParts*>(battle));
    EXPECT_EQ(&parts->layer, battle);
    EXPECT_EQ(&parts->actions, static_cast<BattleActions*>(battle));
    EXPECT_EQ(&parts->field, &battle->field);
    // The holder above the battle and the nodes below it must both give nothing, and a null node
    // must be accepted and give null as well.
    const eng::Node* notBattles[] = {holder, battle->ship.get(), battle->field.bulletLife.get(), nullptr};
    for (const eng::Node* node : notBattles) EXPECT_EQ(BattleParts::of(node), nullptr);
}

TEST_F(GameSceneTest, StageLengthAndBossStagesFollowTheStageNumber) {
    // The length is 20 s plus one for every two stages, with halves dropped, up to 60 s: stage 5
    // gives 20 + 2 = 22, stage 79 gives 20 + 39 = 59, and stages 80 and 200 both give 60. The boss
    // stages in the table are the multiples of five, with ordinary stages tested right beside
    // them.
    struct Case {
        int stage, seconds;
        bool boss;
    };
    const Case cases[] = {
        {1, 20, false}, {2, 21, false}, {4, 22, false},   {5, 22, true},   {10, 25, true},
        {39, 39, false}, {40, 40, true}, {41, 40, false}, {79, 59, false}, {80, 60, true},
        {81, 60, false}, {200, 60, true}, {201, 60, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        setStage(c.stage, c.stage);
        GameScene* battle = enter();
        ASSERT_NE(battle, nullptr);
        EXPECT_EQ(battle->record.nowStage, c.stage);
        EXPECT_EQ(battle->setUp.stageDuration, c.seconds);
        EXPECT_EQ(battle->run.timeLeft, c.seconds);
        EXPECT_EQ(battle->setUp.isBossStage, c.boss);
    }
}

TEST_F(GameSceneTest, BattleReadsProgressUpgradesAndTheDeathCount) {
    // The values differ from one another, so that a column read into the wrong field is noticed.
    setStage(12, 30);
    setCoins(7777, 55);
    ASSERT_TRUE(SaveDatabase::write(SaveStatements::kUpdateBoss, 4));
    // The first value is the shop level and the other twenty are itemLevel[0] to itemLevel[19].
    // The 7, 3 and 19 stand at places 11, 14 and 19, so a shift by one place or a list cut short
    // would fail below.
    ASSERT_TRUE(SaveDatabase::write(SaveStatements::kUpdateUpgrade, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 3, 0, 0,
                                    0, 0, 19));
    StoredKeys::write(StoredKeys::kGameOver, 3);
    GameScene* battle = enter();
    EXPECT_EQ(battle->record.nowStage, 12);
    EXPECT_EQ(battle->record.topStage, 30);
    EXPECT_EQ(battle->record.coin, 7777);
    EXPECT_EQ(battle->record.gainedCoin, 55);
    EXPECT_EQ(battle->record.bossRecord, 4);
    EXPECT_EQ(battle->record.shopLevel, 1);
    EXPECT_EQ(battle->record.itemLevel[11], 7);
    EXPECT_EQ(battle->record.itemLevel[14], 3);
    EXPECT_EQ(battle->record.itemLevel[19], 19);
    EXPECT_EQ(battle->run.gameOverCount, 3);
    EXPECT_FLOAT_EQ(battle->drag.dragRatio, 1.4f);
    EXPECT_TRUE(log().contains("now_stage : 12"));
    EXPECT_TRUE(log().contains("top_stage : 30"));
}

TEST_F(GameSceneTest, SoundSettingsApplyAsTheBattleIsBuilt) {
    // The saved flags mean off: 1 silences a channel and 0 gives it its normal volume, 0.7 for
    // music and 1.0 for effects. The four rows show that neither flag touches the other channel.
    struct Case {
        int bgOff, fxOff;
        float music, effects;
    };
    const Case cases[] = {{0, 0, 0.7f, 1.0f}, {1, 0, 0.0f, 1.0f}, {0, 1, 0.7f, 0.0f}, {1, 1, 0.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bgOff << c.fxOff);
        ASSERT_TRUE(SaveDatabase::write(SaveStatements::kUpdateSound, c.bgOff, c.fxOff));
        // Drops the calls of the case before, so that last can find only what this battle set.
        audio().clear();
        enter();
        ASSERT_NE(audio().last(Kind::SetBackgroundMusicVolume), nullptr);
        EXPECT_FLOAT_EQ(audio().last(Kind::SetBackgroundMusicVolume)->value, c.music);
        ASSERT_NE(audio().last(Kind::SetEffectsVolume), nullptr);
        EXPECT_FLOAT_EQ(audio().last(Kind::SetEffectsVolume)->value, c.effects);
    }
}

TEST_F(GameSceneTest, ShipFliesInThroughTheBottomDoorWhichClosesBehindIt) {
    GameScene* battle = enter();
    ASSERT_NE(battle->ship.get(), nullptr);
    EXPECT_EQ(battle->ship->getPosition(), eng::Vec2(kW / 2, 20));
    EXPECT_FLOAT_EQ(battle->ship->getScale(), 0.2f);
    EXPECT_EQ(battle->ship->getLocalZOrder(), 98);
    // The frame data carries the ship's two radii, and they must agree with the ship from the
    // first frame on.
    EXPECT_FLOAT_EQ(battle->frame.shipOuterRadius, battle->ship->outerRadius);
    EXPECT_FLOAT_EQ(battle->frame.shipHitRadius, battle->ship->hitRadius);
    EXPECT_EQ(battle->nodes.topDoorLeft->getPosition(), eng::Vec2(kW / 2 + 1, kH - 200));
    EXPECT_EQ(battle->nodes.topDoorRight->getPosition(), eng::Vec2(kW / 2 - 1, kH - 200));
    // The bottom door starts open, each half 115 from the centre line, and the top door starts
    // shut, its halves at 622 and 620. The bottom halves end at those same two places once the
    // ship is through.
    EXPECT_EQ(battle->nodes.bottomDoorLeft->getPosition(), eng::Vec2(kW / 2 - 115, 200));
    EXPECT_EQ(battle->nodes.bottomDoorRight->getPosition(), eng::Vec2(kW / 2 + 115, 200));
    EXPECT_EQ(battle->nodes.borderSprite->getPosition(), eng::Vec2(kW / 2, kH / 2));
    EXPECT_EQ(battle->nodes.imoticon->getPosition(), eng::Vec2(kW / 2 + 20, 50));
    EXPECT_EQ(battle->nodes.imoticon->getScale(), 0.0f);

    stepFrames(30);  // waits 0.5 s
    EXPECT_EQ(battle->ship->getPosition(), eng::Vec2(kW / 2, 20));
    // 30 + 36 = 66 frames, and 66 / 60 = 1.1 s. With the 54 frames below it makes 120 frames,
    // which leaves half a second between the ship's arrival and the start.
    stepFrames(36);  // 1.1 s: the bottom door has shut
    EXPECT_FLOAT_EQ(battle->nodes.bottomDoorLeft->getPositionX(), kW / 2 + 1);
    EXPECT_FLOAT_EQ(battle->nodes.bottomDoorRight->getPositionX(), kW / 2 - 1);
    stepFrames(54);  // 2.0 s: flown in
    EXPECT_EQ(battle->ship->getPosition(), kShipHome);
}

// ---------------------------------------------------------------- the start and the clock

TEST_F(GameSceneTest, GameStartsTwoAndAHalfSecondsAfterTheBattleIsBuilt) {
    GameScene* battle = enter();
    // Stops one frame short of the start, so that a start that comes too early fails here and one
    // that comes too late fails after the next frame.
    stepFrames(kIntroFrames - 1);
    EXPECT_TRUE(battle->run.notStarted);
    EXPECT_FALSE(battle->isScheduled("moveObject"));
    EXPECT_EQ(GameEvents::count(GameEvents::kStartGame), 0);
    stepFrames(1);
    EXPECT_FALSE(battle->run.notStarted);
    const GameEvent* start = GameEvents::first(GameEvents::kStartGame);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->frame, kIntroFrames);
    EXPECT_EQ(start->detail, 1);
    for (const char* key : {"timedown", "moveObject", "shootBullets"}) EXPECT_TRUE(battle->isScheduled(key)) << key;
    EXPECT_EQ(battle->frame.frameCount, 0);  // the per-frame work starts with the next frame
    stepFrames(1);
    EXPECT_EQ(battle->frame.frameCount, 1);

    const auto* music = audio().last(Kind::PlayBackgroundMusic);
    ASSERT_NE(music, nullptr);
    // The track is played once and not repeated.
    EXPECT_FALSE(music->loop);
    // The track is drawn at random, so any of the four names will do.
    bool known = false;
    for (int n = 1; n <= 4; ++n) known |= music->file == "zelbrin_bgm_" + std::to_string(n) + ".mp3";
    EXPECT_TRUE(known) << music->file;
}

TEST_F(GameSceneTest, MusicStillPlayingIsNotReplaced) {
    // Music is already running before the battle is built. Clearing the record then forgets the
    // call but does not stop the track, so a count of 0 means that the start left it alone.
    eng::AudioEngine::instance().playBackgroundMusic("zelbrin_bgm_2.mp3", false);
    audio().clear();
    started();
    EXPECT_EQ(audio().count(Kind::PlayBackgroundMusic), 0u);
}

TEST_F(GameSceneTest, ClockTicksEachSecondAndRunsOutWithTheTopDoorOpen) {
    GameScene* battle = started();
    battle->run.isImmortal = true;  // the ship stands still for the whole stage: the homing stream would find it
    std::vector<int64_t> ticks;
    int last = battle->run.timeLeft;
    // The limit on frames ends the loop if the clock never reaches zero; the count of ticks below
    // then fails instead of the test hanging.
    while (battle->run.timeLeft > 0 && frame() < 5000) {
        stepFrames(1);
        if (battle->run.timeLeft != last) {
            ticks.push_back(frame());
            last = battle->run.timeLeft;
        }
    }
    // Stage 1 lasts 20 s. The ticks fall on frames 210, 270 and so on up to 150 + 20 × 60 = 1350.
    ASSERT_EQ(ticks.size(), 20u);
    EXPECT_EQ(ticks.front() - kIntroFrames, 60) << "the first second is a whole second of play";
    for (std::size_t i = 1; i < ticks.size(); ++i) EXPECT_EQ(ticks[i] - ticks[i - 1], 60);

    const GameEvent* out = GameEvents::first(GameEvents::kClockOut);
    ASSERT_NE(out, nullptr);
    // The end of the clock and the opening of the door belong to the same frame as the last tick,
    // with no delay between them.
    EXPECT_EQ(out->frame, ticks.back());
    EXPECT_EQ(out->detail, 1);
    const GameEvent* door = GameEvents::first(GameEvents::kTopDoorOpened);
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->frame, ticks.back());
    EXPECT_FALSE(battle->isScheduled("timedown"));
    EXPECT_TRUE(battle->run.topDoorOpen);
    EXPECT_EQ(audio().count(Kind::PlayEffect, "pre_machine.mp3"), 1u);

    eng::Node* sign = battle->getChildByTag(BattleTags::kExitSignTag);
    ASSERT_NE(sign, nullptr);
    EXPECT_TRUE(test::shows(sign, "next.png"));
    EXPECT_EQ(sign->getPosition(), eng::Vec2(kW / 2, kH - 100));
    EXPECT_FLOAT_EQ(sign->getScale(), 0.7f);
    EXPECT_EQ(sign->getLocalZOrder(), 5);
    eng::Node* go = battle->getChildByTag(BattleTags::kGoEmoticonTag);  // the first stage cheers the player on
    ASSERT_NE(go, nullptr);
    EXPECT_TRUE(test::shows(go, "emoji_go.png"));

    // 0.2 s × 60 = 12 frames. Each half travels 116, the left one from 622 to 506 and the right
    // one from 620 to 736.
    stepFrames(12);  // the halves slide apart in 0.2 s
    EXPECT_FLOAT_EQ(battle->nodes.topDoorLeft->getPositionX(), kW / 2 + 1 - 116);
    EXPECT_FLOAT_EQ(battle->nodes.topDoorRight->getPositionX(), kW / 2 - 1 + 116);
    stepFrames(18);  // the emoticon has popped up in 0.5 s
    EXPECT_FLOAT_EQ(go->getScale(), 1.0f);
}

TEST_F(GameSceneTest, LaterStagesOpenTheDoorWithoutTheGoEmoticon) {
    setStage(2, 2);
    GameScene* battle = started();
    // Opens the door directly instead of waiting for the clock, as what follows depends on the
    // stage number and not on the time.
    battle->PossibleNext();
    EXPECT_NE(battle->getChildByTag(BattleTags::kExitSignTag), nullptr);
    EXPECT_EQ(battle->getChildByTag(BattleTags::kGoEmoticonTag), nullptr);
}

TEST_F(GameSceneTest, ExitArrowRisesFromAboveTheCentreLabel) {
    GameScene* battle = started();
    eng::Label* label = centreLabelOn(battle);
    battle->PossibleNext();
    EXPECT_EQ(label->getString(), "GO");
    eng::Node* arrow = battle->getChildByTag(BattleTags::kExitArrowTag);
    ASSERT_NE(arrow, nullptr);
    EXPECT_TRUE(test::shows(arrow, "go_arrow_big.png"));
    // The arrow starts 200 above the middle of the field, where the label stands.
    const eng::Vec2 start(kW / 2, kH / 2 + 200);
    EXPECT_EQ(arrow->getPosition(), start);
    EXPECT_EQ(arrow->getOpacity(), 50);
    // 21 frames are 0.35 s, half of the arrow's cycle of 0.7 s. By then it has risen by 50 and
    // begun to fade from its opacity of 50.
    stepFrames(21);
    EXPECT_FLOAT_EQ(arrow->getPositionY(), start.y + 50);
    EXPECT_LT(arrow->getOpacity(), 50);
    stepFrames(21);  // 0.7 s: back to the start for the next rise
    EXPECT_EQ(arrow->getPosition(), start);
    EXPECT_EQ(arrow->getOpacity(), 50);
}

TEST_F(GameSceneTest, BossStageClockOutWaitsForTheBoss) {
    setStage(5, 5);
    GameScene* battle = started();
    eng::Label* label = centreLabelOn(battle);
    // Shortens the stage to its last second. The clock ticks every 60 frames counted from the
    // start, so 60 frames bring exactly the tick to zero.
    battle->run.timeLeft = 1;
    stepFrames(60);
    EXPECT_EQ(battle->run.timeLeft, 0);
    EXPECT_EQ(GameEvents::count(GameEvents::kClockOut), 1);
    // The clock runs out as on any stage, and the event is logged, but the door stays shut and
    // CheckBoss is scheduled to watch for the end of the fight.
    EXPECT_FALSE(battle->run.topDoorOpen);
    EXPECT_EQ(battle->getChildByTag(BattleTags::kExitSignTag), nullptr);
    EXPECT_EQ(label->getString(), "KILL BOSS");
    EXPECT_TRUE(battle->isScheduled("CheckBoss"));
}

TEST_F(GameSceneTest, BossStageWithTheBossDeadOpensTheDoorAtClockOut) {
    setStage(10, 10);
    GameScene* battle = started();
    while (!battle->field.bosses.empty()) battle->field.remove(battle->field.bosses, battle->field.bosses.back().get());
    // The boss list is empty before the last tick comes. The clock-out then opens the door itself
    // and has no need to schedule CheckBoss.
    battle->run.timeLeft = 1;
    stepFrames(60);
    EXPECT_TRUE(battle->run.topDoorOpen);
    EXPECT_FALSE(battle->isScheduled("CheckBoss"));
}

TEST_F(GameSceneTest, StealthCountdownShowsTheSecondsLeft) {
    GameScene* battle = started();
    auto* label = eng::Label::create("", test::TestAssets::kFont, 40);
    battle->addChild(label);
    // The label is put in place by the test, and the stealth flag is set without going through the
    // skill. The countdown moves with the stage clock: 6 after the first second and 5 after the
    // next.
    battle->nodes.stealthLabel = label;
    battle->run.isStealth = true;
    stepFrames(60);
    EXPECT_EQ(label->getString(), "6");
    stepFrames(60);
    EXPECT_EQ(label->getString(), "5");
}

// ---------------------------------------------------------------- the stage's timers

TEST_F(GameSceneTest, StartGameSchedulesWhatTheStageAndTheShipCall) {
    // Each row gives the stage, the two intervals and the equipment, then the timers that must be
    // running after the start and those that must not. An interval of 0 means no timer.
    struct Case {
        const char* what;
        int stage;
        float patternSeconds, itemSeconds;
        int front, middle, back, s1, s2, s3, s4;
        std::vector<std::string> scheduled;
        std::vector<std::string> notScheduled;
    };
    const Case cases[] = {
        {"intervals left at 0 are not scheduled", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, {},
         {"preChangeShoot", "StageSetItem", "moveBoss"}},
        {"ordinary stage", 1, 7, 5, 0, 0, 0, 0, 0, 0, 0, {"preChangeShoot", "StageSetItem"},
         {"BossChangeShoot", "BossSetItem", "moveBoss"}},
        {"boss stage", 5, 4, 3, 0, 0, 0, 0, 0, 0, 0, {"BossChangeShoot", "BossSetItem", "moveBoss"},
         {"preChangeShoot", "StageSetItem"}},
        {"boss stage before its set-up", 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, {"moveBoss"},
         {"BossChangeShoot", "BossSetItem"}},
        {"every weapon", 1, 0, 0, 5, 4, 1, 1, 0, 0, 0,
         {"specialMissile", "specialGuideMissile", "Shootback", "specialBomb"}, {}},
        {"iron frame levels schedule no missiles", 1, 0, 0, 6, 6, 0, 0, 0, 0, 0, {},
         {"specialMissile", "specialGuideMissile", "Shootback"}},
        {"stealth holds the weapons back", 1, 0, 0, 5, 4, 1, 1, 1, 0, 0, {},
         {"specialMissile", "specialGuideMissile", "Shootback", "specialBomb"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Stage and equipment go into the save file first, because the battle and its ship take
        // them from there while they are being built.
        setStage(c.stage, c.stage);
        equip(c.front, c.middle, c.back, c.s1, c.s2, c.s3, c.s4);
        GameScene* battle = enter();
        // Set between the building and the start: StartGame reads the intervals when it runs in
        // frame 150, so a later change would come too late for these checks.
        battle->setUp.patternInterval = c.patternSeconds;  // as the stage set-up would choose them
        battle->setUp.itemInterval = c.itemSeconds;
        stepFrames(kIntroFrames);
        for (const std::string& key : c.scheduled) EXPECT_TRUE(battle->isScheduled(key)) << key;
        for (const std::string& key : c.notScheduled) EXPECT_FALSE(battle->isScheduled(key)) << key;
    }
}

TEST_F(GameSceneTest, WhetherMusicStillPlaysNeverShiftsTheStagesRandomDraws) {
    // The same seed, one start with the last track still playing and one after it ended: a
    // recording made with sound must replay the same without it.
    uint64_t digests[2] = {};
    // The flag doubles as the index: the run with music fills digests[1] and the run without it
    // fills digests[0].
    for (bool playing : {true, false}) {
        // Seeded before the battle is built, so the draws made while building it and during the
        // intro are the same in both runs.
        eng::Random::seed(7);
        enter();
        // The music is brought into the wanted state one frame before the start, and so the two
        // runs differ in nothing else when StartGame looks at it.
        stepFrames(kIntroFrames - 1);
        eng::AudioEngine& music = eng::AudioEngine::instance();
        music.playBackgroundMusic("zelbrin_bgm_1.mp3", true);
        if (!playing) music.stopBackgroundMusic();
        stepFrames(1);
        ASSERT_EQ(GameEvents::count(GameEvents::kStartGame), 1);
        // The digest stands for the generator's state after the start. A track drawn only when
        // none is playing would use up one more number in one of the runs, and the digests would
        // differ.
        digests[playing] = eng::Random::stateDigest();
        GameEvents::clear();
    }
    EXPECT_EQ(digests[0], digests[1]);
}

TEST_F(GameSceneTest, OrdinaryStageAddsOneRoamingHomingEmitter) {
    GameScene* battle = started();
    EXPECT_TRUE(battle->setUp.alwaysShootOn);
    ASSERT_EQ(battle->field.shooters.size(), 1u);
    auto* guided = dynamic_cast<Shooter_Guided*>(battle->field.shooters[0].get());
    ASSERT_NE(guided, nullptr);
    EXPECT_EQ(guided->scene, battle);
    EXPECT_EQ(guided->interval, 30);  // a bare ship on the first tier
    EXPECT_EQ(guided->mode, 1);
    EXPECT_FLOAT_EQ(guided->speed, 2.0f);
    EXPECT_EQ(guided->counter, 0);
    // The emitter is placed at random within 400 of the ship on each axis, so only the range can
    // be checked, along with the fact that both coordinates are whole numbers.
    eng::Vec2 offset = guided->position - kShipHome;
    EXPECT_LE(std::fabs(offset.x), 400);
    EXPECT_LE(std::fabs(offset.y), 400);
    EXPECT_EQ(guided->position.x, std::floor(guided->position.x));
    EXPECT_EQ(guided->position.y, std::floor(guided->position.y));

    // 600 frames are 10 s of play.
    stepFrames(600);  // it is never retired
    EXPECT_EQ(battle->field.shooters.size(), 1u);
}

TEST_F(GameSceneTest, BossStageHasNoRoamingEmitterUnlessItsSetUpAsks) {
    setStage(10, 10);  // boss 2 fights without it
    GameScene* battle = started();
    EXPECT_TRUE(battle->field.shooters.empty());
}

TEST_F(GameSceneTest, RoamingEmitterIntervalShrinksWithEquipmentButNeverBelowSix) {
    // The interval starts at 30 and loses 2 for each tier. Front, middle, the first two skills and
    // the shop take off 2 each; back and the last two skills take off 1 each. Fully equipped that
    // is 13, so tier 0 gives 30 - 13 = 17 and tier 5 gives 30 - 10 - 13 = 7. Tier 6 would give 5
    // and is held at 6.
    struct Case {
        int tier, front, middle, back, s1, s2, s3, s4, shop;
        int interval;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 30}, {0, 3, 0, 0, 0, 0, 0, 0, 0, 28}, {0, 0, 2, 0, 0, 0, 0, 0, 0, 28},
        {0, 0, 0, 4, 0, 0, 0, 0, 0, 29}, {0, 0, 0, 0, 1, 0, 0, 0, 0, 28}, {0, 0, 0, 0, 0, 1, 0, 0, 0, 28},
        {0, 0, 0, 0, 0, 0, 1, 0, 0, 29}, {0, 0, 0, 0, 0, 0, 0, 1, 0, 29}, {0, 0, 0, 0, 0, 0, 0, 0, 1, 28},
        {0, 5, 5, 5, 1, 1, 1, 1, 1, 17}, {1, 0, 0, 0, 0, 0, 0, 0, 0, 28}, {7, 0, 0, 0, 0, 0, 0, 0, 0, 16},
        {5, 5, 5, 5, 1, 1, 1, 1, 1, 7},  {6, 5, 5, 5, 1, 1, 1, 1, 1, 6},  {12, 0, 0, 0, 0, 0, 0, 0, 0, 6},
        {20, 0, 0, 0, 0, 0, 0, 0, 0, 6}, {20, 5, 5, 5, 1, 1, 1, 1, 1, 6},
    };
    GameScene* battle = started();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tier " << c.tier << ", interval " << c.interval);
        // Changed on the running battle, so one battle serves for all rows: AlwaysShoot works the
        // interval out afresh from the current tier, shop level and ship each time it is called.
        battle->setUp.stageTier = c.tier;
        battle->record.shopLevel = c.shop;
        Ship& ship = *battle->ship;
        ship.front = c.front, ship.middle = c.middle, ship.back = c.back;
        ship.skill1 = c.s1, ship.skill2 = c.s2, ship.skill3 = c.s3, ship.skill4 = c.s4;
        battle->AlwaysShoot();
        // Every call appends an emitter and the earlier ones stay, so the one to look at is the
        // last.
        auto* guided = dynamic_cast<Shooter_Guided*>(battle->field.shooters.back().get());
        ASSERT_NE(guided, nullptr);
        EXPECT_EQ(guided->interval, c.interval);
    }
}

TEST_F(GameSceneTest, FinishedBattleAddsNoEmitter) {
    GameScene* battle = started();
    battle->run.isOver = true;
    battle->AlwaysShoot();
    // The one emitter is the one added at the start; the call on a finished battle adds none.
    EXPECT_EQ(battle->field.shooters.size(), 1u);
}

// ---------------------------------------------------------------- the drag

TEST_F(GameSceneTest, TouchesAreIgnoredBeforeTheStartAndWhilePaused) {
    GameScene* battle = enter();
    // The drag takes 2 frames and ends in frame 142, before the start. The 20 frames further down
    // then lead past frame 150, so the second drag is refused for the pause alone.
    stepFrames(kIntroFrames - 10);
    dragThrough({600, 1000}, {{700, 1000}});
    EXPECT_FALSE(battle->drag.isTouching);
    // The flight in moves the ship but not its destination, which still names the place it set out
    // from. A drag that was let through would have changed it.
    EXPECT_EQ(battle->ship->destination, eng::Vec2(kW / 2, 20));
    touchEnded({700, 1000});
    stepFrames(20);

    battle->run.isPaused = true;
    dragThrough({600, 1000}, {{700, 1000}});
    EXPECT_FALSE(battle->drag.isTouching);
    EXPECT_EQ(battle->drag.touchPos, eng::Vec2(700, 1000));  // the finger is still followed
    EXPECT_EQ(battle->ship->destination, eng::Vec2(kW / 2, 20));
}

TEST_F(GameSceneTest, ShipFollowsTheFingerRelativelyAndFurther) {
    GameScene* battle = started();
    dragThrough({300, 1500}, {{350, 1520}});
    EXPECT_TRUE(battle->drag.isTouching);
    // The finger moves by (50, 20), and with the drag ratio of 1.4 the ship is to move by (70,
    // 28).
    const eng::Vec2 target = kShipHome + eng::Vec2(70, 28);
    EXPECT_EQ(battle->ship->destination, target);
    stepFrames(2);  // three steps: the first was taken in the frame of the move
    EXPECT_NEAR(battle->ship->getPositionX(), target.x, 1e-3);
    EXPECT_NEAR(battle->ship->getPositionY(), target.y, 1e-3);
    // The position kept in the frame data has to match the ship after its last step.
    EXPECT_EQ(battle->frame.shipPos, battle->ship->getPosition());
    touchEnded({350, 1520});
    stepFrames(1);
    EXPECT_FALSE(battle->drag.isTouching);
}

TEST_F(GameSceneTest, WallsStopTheShipAndTurningBackMovesItAtOnce) {
    // The rows run on one battle, so each starts where the one before left the ship. For the right
    // wall that is x = 64: 64 + 1.4 × 1100 = 1604, which is stopped at 1242 - 50 = 1192.
    struct Case {
        const char* wall;
        eng::Vec2 from;       // where the finger goes down
        eng::Vec2 push;       // finger travel towards the wall
        eng::Vec2 back;       // then a little back
        float atWall;         // the limited coordinate
        // Turning back by 10 moves the ship by 14 from the wall, for example from 50 to 64.
        // Without the new anchor the finger would first have to make up for the travel lost beyond
        // the wall.
        float afterBack;      // the same coordinate right after turning back
        bool horizontal;
    };
    const Case cases[] = {
        {"left", {1200, 1000}, {-1100, 0}, {10, 0}, 50, 64, true},
        {"right", {40, 1000}, {1100, 0}, {-10, 0}, 1192, 1178, true},
        {"bottom", {600, 2100}, {0, -2000}, {0, 10}, 200, 214, false},
        {"top, door shut", {600, 100}, {0, 2000}, {0, -10}, 2008, 1994, false},
    };
    GameScene* battle = started();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wall);
        const eng::Vec2 from = c.from;
        const eng::Vec2 start = battle->ship->getPosition();
        dragThrough(from, {from + c.push});
        eng::Vec2 dest = battle->ship->destination;
        EXPECT_FLOAT_EQ(c.horizontal ? dest.x : dest.y, c.atWall);
        // The wall limits one coordinate; the other must stay where it was before the drag.
        EXPECT_FLOAT_EQ(c.horizontal ? dest.y : dest.x, c.horizontal ? start.y : start.x);
        EXPECT_EQ(battle->drag.shipAnchor, dest);  // re-anchored at the wall
        EXPECT_EQ(battle->drag.touchAnchor, from + c.push);

        touchMoved(from + c.push + c.back);
        stepFrames(1);
        dest = battle->ship->destination;
        EXPECT_FLOAT_EQ(c.horizontal ? dest.x : dest.y, c.afterBack);
        touchEnded(from + c.push + c.back);
        // Three frames let the ship reach its destination, so that the next row starts from rest.
        stepFrames(3);
    }
}

TEST_F(GameSceneTest, OpenDoorLetsTheShipUpOnlyNearTheCentreLine) {
    // The gap is 100 to each side of the centre line, with the edge itself included: at 100 the
    // ship may go up to 2050, at 101 it is held at 2008 as if the door were shut.
    struct Case {
        float x;  // the target's distance from the centre line
        float y;  // the target's height asked for
        float expectedY;
    };
    const Case cases[] = {
        {0, 2050, 2050}, {100, 2050, 2050}, {-100, 2050, 2050}, {101, 2050, 2008}, {-101, 2050, 2008},
        {300, 2300, 2008},
    };
    GameScene* battle = started();
    battle->run.topDoorOpen = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        // Read anew for each row, because a drag that was stopped at the wall has been
        // re-anchored, and taking the finger back need not bring the ship to its old place.
        const eng::Vec2 start = battle->ship->getPosition();
        const eng::Vec2 from(621, 500);
        const eng::Vec2 want(kW / 2 + c.x, c.y);
        // Divides by the drag ratio to find how far the finger must go. From a ship at 804 to a
        // target of 2050 it is 1246 / 1.4 = 890, so the finger ends at y = 1390.
        dragThrough(from, {from + (want - start) * (1 / 1.4f)});
        EXPECT_NEAR(battle->ship->destination.x, want.x, 1e-2);
        EXPECT_NEAR(battle->ship->destination.y, c.expectedY, 1e-2);
        // A height of 2050 lies inside the doorway but not yet beyond it, so the stage must not
        // end here.
        EXPECT_FALSE(battle->run.isExiting);
        // back to the middle for the next case
        touchMoved(from);
        stepFrames(1);
        touchEnded(from);
        stepFrames(3);
    }
}

TEST_F(GameSceneTest, LeavingThroughTheDoorSavesAndSlidesTheNextStageIn) {
    // The top stage rises only if the next stage goes beyond it: leaving stage 3 turns a top of 3
    // into 4, while a top of 10 stays.
    struct Case {
        int stage, top;
        int newTop;
    };
    const Case cases[] = {{3, 3, 4}, {3, 10, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.top);
        setStage(c.stage, c.top);
        setCoins(5000, 120);
        StoredKeys::write(StoredKeys::kGameOver, 2);
        GameEvents::clear();
        // Holds on to the old battle, which is still looked at after the director has moved on to
        // the next scene.
        eng::RefPtr<GameScene> battle = started();
        eng::Director::instance().setSceneObserver(GameEvents::recordSceneChange);  // as the launch sets it
        battle->PossibleNext();

        dragThrough({621, 1000}, {{621, 1900}});  // target 804 + 1.4 × 900 = 2064: not yet out
        EXPECT_FALSE(battle->run.isExiting);
        touchMoved({621, 1930});  // 2106: out
        stepFrames(1);
        EXPECT_TRUE(battle->run.isExiting);
        // A battle being left counts as over and its ship cannot be hurt, so nothing can end the
        // run while the scene is changing.
        EXPECT_TRUE(battle->run.isOver);
        EXPECT_TRUE(battle->run.isImmortal);
        EXPECT_FALSE(battle->isScheduled("moveObject"));
        EXPECT_FALSE(battle->isScheduled("shootBullets"));
        EXPECT_EQ(battle->record.nowStage, c.stage + 1);

        // Read back in the frame of the exit: the save must be written before the next battle is
        // built, since that battle takes its stage from it.
        UserRow saved = user();
        EXPECT_EQ(saved.now, c.stage + 1);
        EXPECT_EQ(saved.top, c.newTop);
        EXPECT_EQ(saved.coin, 5000);
        EXPECT_EQ(saved.gain, 120);
        // The stored count of deaths goes back from 2 to 0 when a stage is cleared, and the next
        // battle reads it as 0.
        EXPECT_EQ(StoredKeys::read(StoredKeys::kGameOver), 0);
        const GameEvent* cleared = GameEvents::first(GameEvents::kStageCleared);
        ASSERT_NE(cleared, nullptr);
        // The event names the stage that was left, though the battle's own record already holds
        // the next one.
        EXPECT_EQ(cleared->detail, c.stage);
        EXPECT_EQ(GameEvents::count(GameEvents::kSceneReplaced), 0) << "the change comes between frames";

        stepFrames(1);
        // While the slide lasts, the running scene is the transition, and the next battle has to
        // be taken from inside it.
        auto* slide = dynamic_cast<eng::TransitionSlideInTop*>(eng::Director::instance().getRunningScene());
        ASSERT_NE(slide, nullptr);
        ASSERT_EQ(GameEvents::count(GameEvents::kSceneReplaced), 1);
        EXPECT_EQ(GameEvents::last(GameEvents::kSceneReplaced)->in, "GameScene") << "the next stage's battle";
        EXPECT_EQ(GameEvents::last(GameEvents::kSceneReplaced)->out, "GameScene");
        EXPECT_FLOAT_EQ(slide->getDuration(), 1.3f);
        eng::RefPtr<eng::Scene> incoming = slide->getInScene();  // the slide itself goes when it is over
        GameScene* next = test::battleIn(incoming.get());
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->record.nowStage, c.stage + 1);
        EXPECT_EQ(next->run.gameOverCount, 0);

        stepFrames(2);  // 0.05 s after the exit the old field is cleared behind the ship
        EXPECT_EQ(battle->ship->getParent(), nullptr);
        EXPECT_EQ(battle->getChildByTag(BattleTags::kExitSignTag), nullptr);

        // 1.3 s × 60 = 78 frames, after which the incoming scene itself is the running one.
        stepFrames(78);
        EXPECT_EQ(eng::Director::instance().getRunningScene(), incoming.get());
    }
}

TEST_F(GameSceneTest, TurretBlocksTheExitAndTheShipUntilItIsPackedAway) {
    GameScene* battle = started();
    battle->PossibleNext();
    // The turret is set up with the door already open, so that it is the turret and not the door
    // that keeps the ship from leaving.
    battle->ship->setMachineGun();
    stepFrames(1);
    eng::Node* guide = battle->getChildByTag(BattleTags::kMachineGuideTag);
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(guide->getPosition(), kShipHome);
    EXPECT_TRUE(battle->arsenal.machineGuideShown);
    // Both anchors are put on the ship when the turret is set up, although no finger is down yet.
    EXPECT_EQ(battle->drag.shipAnchor, kShipHome);
    EXPECT_EQ(battle->drag.touchAnchor, kShipHome);

    // The targets would be 804 + 1.4 × 950 = 2134 and 804 + 1.4 × 1000 = 2204, both far enough to
    // leave through the door if the turret were not standing.
    dragThrough({621, 1000}, {{621, 1950}, {621, 2000}});
    EXPECT_FALSE(battle->run.isExiting);
    EXPECT_GT(battle->ship->destination.y, 2100);  // the destination follows the finger …
    stepFrames(10);
    EXPECT_EQ(battle->ship->getPosition(), kShipHome);  // … but the ship stays put

    battle->ship->unsetMachineGun();
    // Packing away takes time: the mode, the guide and its flag are checked after 72 frames, which
    // is 1.2 s.
    stepFrames(72);
    EXPECT_FALSE(battle->ship->machineGunMode);
    EXPECT_FALSE(battle->arsenal.machineGuideShown);
    EXPECT_EQ(battle->getChildByTag(BattleTags::kMachineGuideTag), nullptr);
    // The destination the finger had reached must be dropped, or the freed ship would at once fly
    // off to it. The anchors are set to the ship and to the finger's last point, so the drag goes
    // on from there.
    EXPECT_EQ(battle->ship->destination, kShipHome);  // it stops where it stands
    EXPECT_EQ(battle->drag.shipAnchor, kShipHome);
    EXPECT_EQ(battle->drag.touchAnchor, eng::Vec2(621, 2000));

    touchMoved({621, 1000});
    stepFrames(1);
    touchMoved({621, 1930});
    stepFrames(1);
    EXPECT_TRUE(battle->run.isExiting);
}

// ---------------------------------------------------------------- the end of a run

TEST_F(GameSceneTest, GameOverKeepsTheCoinsAndShowsTheEndLayerAfterTheFieldIsCleared) {
    setStage(7, 9);
    setCoins(1000, 300);
    StoredKeys::write(StoredKeys::kGameOver, 2);
    GameScene* battle = started();
    eng::Label* label = centreLabelOn(battle);
    // The record now differs from the save file, which shows that it is the record that gets
    // written.
    battle->record.coin = 4321;  // coins collected in this run
    battle->record.gainedCoin = 350;
    bulletOn(battle, {100, 900}, 0);
    bulletOn(battle, {800, 1500}, 9);
    audio().clear();

    battle->run.isOver = true;  // as the hit that ends the run sets it
    // Taken before the call, so the delays below are counted from the frame in which the run ends.
    const int64_t overAt = frame();
    battle->GameOver();
    EXPECT_EQ(audio().count(Kind::PlayEffect, "beep_pop.mp3"), 1u);
    EXPECT_EQ(audio().count(Kind::StopBackgroundMusic), 1u);
    for (const char* key : {"timedown", "moveObject", "shootBullets"}) EXPECT_FALSE(battle->isScheduled(key)) << key;
    UserRow saved = user();
    EXPECT_EQ(saved.coin, 4321);
    // The 350 gained in this run is not kept as a gain; it is saved as 0, while the coins and the
    // stage stay.
    EXPECT_EQ(saved.gain, 0);
    EXPECT_EQ(saved.now, 7);
    EXPECT_EQ(StoredKeys::read(StoredKeys::kGameOver), 2);  // the hit counts the death, not GameOver
    EXPECT_EQ(GameEvents::count(GameEvents::kGameOver), 1);

    // 0.8 s × 60 = 48 frames. The ship must still be there after 47.
    stepFrames(47);
    EXPECT_EQ(battle->ship->getParent(), battle);
    stepFrames(1);  // 0.8 s: the field is cleared
    EXPECT_EQ(battle->ship->getParent(), nullptr);
    EXPECT_TRUE(battle->field.bullets.empty());
    EXPECT_EQ(splashesOn(battle).size(), 2u);
    EXPECT_EQ(label->getString(), "STAGE 7");
    // The label has 30 frames, half a second, to move up by 400 with the stage title.
    stepFrames(30);
    EXPECT_EQ(label->getPosition(), eng::Vec2(kW / 2, kH / 2 + 400));

    EXPECT_EQ(GameEvents::count(GameEvents::kEndLayerShown), 0);
    // 30 + 18 = 48 frames after the clearing, and 48 + 48 = 96 after the end of the run.
    stepFrames(18);  // 0.8 s later the game-over layer comes
    const GameEvent* shown = GameEvents::first(GameEvents::kEndLayerShown);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->frame, overAt + 96);
}

TEST_F(GameSceneTest, ClearingTheFieldRemovesEffectsListsAndTheShip) {
    GameScene* battle = started();
    // The tags 6000, 6070 and 6139 stand for a whole range that is cleared; 5999 and 6140 in the
    // list of kept ones lie just outside its two ends.
    const int cleared[] = {1111, 1112, 400, 401, 402, 369, 370, 6666, 6667, 6000, 6070, 6139, 5555,
                           BattleTags::kShopPickupTag, BattleTags::kShopPartBgTag, BattleTags::kShopPartInTag,
                           BattleTags::kMachineGuideTag, BattleTags::kSwiperBodyTag};
    const int kept[] = {BattleTags::kPauseLayerTag, 6140, 5999};
    for (int tag : cleared) battle->addChild(eng::Node::create(), 0, tag);
    battle->addChild(eng::Node::create(), 0, 6000);  // two of one tag: both go
    for (int tag : kept) battle->addChild(eng::Node::create(), 0, tag);
    battle->arsenal.machineGuideShown = true;
    battle->arsenal.splitScreenOn = true;
    Energy* energy = eng::createAutoreleased<Energy>();
    Item* item = eng::createAutoreleased<Item>();
    Boss* boss = eng::createAutoreleased<Boss>();
    battle->field.add(battle->field.energies, energy, 70);
    battle->field.add(battle->field.items, item, 103);
    battle->field.add(battle->field.bosses, boss, 100);
    // Clears the field as an exit does and not as a game over does; the label below depends on
    // this.
    battle->run.isExiting = true;
    eng::Label* label = centreLabelOn(battle);
    label->setString("GO");

    battle->removeAllBullet();
    for (int tag : cleared) EXPECT_EQ(battle->getChildByTag(tag), nullptr) << tag;
    for (int tag : kept) EXPECT_NE(battle->getChildByTag(tag), nullptr) << tag;
    EXPECT_TRUE(battle->field.energies.empty());
    EXPECT_TRUE(battle->field.items.empty());
    EXPECT_TRUE(battle->field.bosses.empty());
    EXPECT_EQ(energy->getParent(), nullptr);
    EXPECT_EQ(item->getParent(), nullptr);
    EXPECT_EQ(boss->getParent(), nullptr);
    EXPECT_EQ(battle->ship->getParent(), nullptr);
    EXPECT_EQ(label->getString(), "GO");  // the stage title comes back only on a game over
}

TEST_F(GameSceneTest, ShopPartsStayWhenTheShopPickupIsGone) {
    GameScene* battle = started();
    // The two shop parts are added without the pickup they belong to. The clearing takes them away
    // only along with the pickup, as the test above shows with all three present.
    battle->addChild(eng::Node::create(), 0, BattleTags::kShopPartBgTag);
    battle->addChild(eng::Node::create(), 0, BattleTags::kShopPartInTag);
    battle->removeAllBullet();
    EXPECT_NE(battle->getChildByTag(BattleTags::kShopPartBgTag), nullptr);
    EXPECT_NE(battle->getChildByTag(BattleTags::kShopPartInTag), nullptr);
}

TEST_F(GameSceneTest, EveryBulletBurstsInItsOwnColour) {
    GameScene* battle = started();
    struct Case {
        eng::Vec2 at;
        int color;
    };
    const Case cases[] = {{{100, 900}, 0}, {{800, 1500}, 9}, {{300, 300}, 4}, {{621, 1200}, 12}, {{50, 60}, -1}};
    // Keeps the bullets alive after the field has let go of them, so that their parent can still
    // be asked for.
    std::vector<eng::RefPtr<Bullet>> fired;
    for (const Case& c : cases) fired.emplace_back(bulletOn(battle, c.at, c.color));

    battle->removeAllBullet();
    EXPECT_TRUE(battle->field.bullets.empty());
    for (auto& bullet : fired) EXPECT_EQ(bullet->getParent(), nullptr);
    std::vector<eng::Sprite*> splashes = splashesOn(battle);
    ASSERT_EQ(splashes.size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.color);
        eng::Sprite* splash = nullptr;
        // Matched by position, as the order of the splashes among the children is not promised.
        // This works because no two bullets of the table share a place.
        for (eng::Sprite* s : splashes)
            if (s->getPosition() == c.at) splash = s;
        ASSERT_NE(splash, nullptr);
        // A colour number for which BulletColors has no entry must give a white splash and not
        // fail.
        EXPECT_EQ(splash->getColor(), BulletColors::of(c.color).value_or(eng::Color3B::white()));
        // The splash starts at scale 0 and is not seen until it swells.
        EXPECT_EQ(splash->getScale(), 0.0f);
        EXPECT_EQ(splash->getOpacity(), 250);
        EXPECT_GE(splash->getRotation(), 0.0f);
        EXPECT_LT(splash->getRotation(), 360.0f);
        EXPECT_EQ(splash->getLocalZOrder(), 0);
        bool named = false;
        for (int n = 1; n <= 3; ++n) named |= test::shows(splash, "spilt_" + std::to_string(n) + ".png");
        EXPECT_TRUE(named);
    }
    stepFrames(12);  // swollen in 0.2 s to 0.9, 1.0 or 1.1
    for (eng::Sprite* s : splashes) {
        float scale = s->getScale();
        EXPECT_TRUE(std::fabs(scale - 0.9f) < 1e-4 || std::fabs(scale - 1.0f) < 1e-4 || std::fabs(scale - 1.1f) < 1e-4)
            << scale;
    }
    // With the 12 frames above this makes 42 frames, or 0.7 s, by which time even the slowest
    // splash has removed itself.
    stepFrames(6 + 24);  // a wait of 0.1 s and a fade of at most 0.4 s
    EXPECT_TRUE(splashesOn(battle).empty());
}

TEST_F(GameSceneTest, OpenDoorClosesBehindTheShipWhenTheFieldIsCleared) {
    GameScene* battle = started();
    centreLabelOn(battle);
    battle->PossibleNext();
    // Lets the door open fully, so the way back to 622 and 620 is the full 116 on each side.
    stepFrames(12);
    battle->removeAllBullet();
    EXPECT_EQ(battle->getChildByTag(BattleTags::kExitSignTag), nullptr);
    EXPECT_EQ(battle->getChildByTag(BattleTags::kExitArrowTag), nullptr);
    stepFrames(18);
    EXPECT_FLOAT_EQ(battle->nodes.topDoorLeft->getPositionX(), kW / 2 + 1);
    EXPECT_FLOAT_EQ(battle->nodes.topDoorRight->getPositionX(), kW / 2 - 1);
}

// ---------------------------------------------------------------- the field's lists

TEST_F(GameSceneTest, FieldListsAndTheSceneGainAndLoseEntriesTogether) {
    GameScene* battle = enter();
    Bullet* a = bulletOn(battle, {1, 1}, 0);
    Bullet* b = bulletOn(battle, {2, 2}, 0);
    Bullet* c = bulletOn(battle, {3, 3}, 0);
    EXPECT_EQ(a->getParent(), battle);
    EXPECT_EQ(a->getLocalZOrder(), 99);

    // Once taken out, the bullet is held by neither the list nor the scene; this reference lets
    // the test look at it and try to remove it a second time.
    eng::RefPtr<Bullet> keep = a;
    EXPECT_TRUE(battle->field.remove(battle->field.bullets, a));
    EXPECT_EQ(a->getParent(), nullptr);
    ASSERT_EQ(battle->field.bullets.size(), 2u);
    // The list goes from a, b, c to c, b. Code that removes entries while it walks through a list
    // has to reckon with a new entry at the place just freed.
    EXPECT_EQ(battle->field.bullets[0], c);  // the fast removal: the last entry takes the free place
    EXPECT_EQ(battle->field.bullets[1], b);
    EXPECT_FALSE(battle->field.remove(battle->field.bullets, a));  // gone already: nothing happens
}

TEST_F(GameSceneTest, StoppedEmitterLeavesAndTheRestKeepTheirOrder) {
    GameScene* battle = enter();
    std::vector<Shooter*> made;
    for (int i = 0; i < 4; ++i) {
        // The list owns the emitters; the test keeps only their addresses, to tell them apart
        // afterwards.
        battle->field.shooters.push_back(std::make_unique<Shooter_Guided>());
        made.push_back(battle->field.shooters.back().get());
    }
    EXPECT_TRUE(battle->field.removeShooter(made[1]));
    // Unlike the lists of nodes, this one closes the gap and keeps its order: 0, 1, 2, 3 becomes
    // 0, 2, 3.
    ASSERT_EQ(battle->field.shooters.size(), 3u);
    EXPECT_EQ(battle->field.shooters[0].get(), made[0]);
    EXPECT_EQ(battle->field.shooters[1].get(), made[2]);
    EXPECT_EQ(battle->field.shooters[2].get(), made[3]);
    EXPECT_FALSE(battle->field.removeShooter(made[1]));  // a second stop changes nothing
    EXPECT_EQ(battle->field.shooters.size(), 3u);
}

// ---------------------------------------------------------------- geometry and text

TEST_F(GameSceneTest, DegreesRunClockwiseFromTheRight) {
    // With y pointing up, a target straight below is at 90 and one straight above at -90. Straight
    // left must come out as 180 and not as -180, so the sign of a zero height difference matters.
    struct Case {
        eng::Vec2 to;
        double degrees;
    };
    const Case cases[] = {{{10, 0}, 0}, {{0, -10}, 90}, {{-10, 0}, 180}, {{0, 10}, -90}, {{10, -10}, 45}};
    for (const Case& c : cases)
        EXPECT_NEAR(GameScene::GetDegree({0, 0}, c.to), c.degrees, 1e-4) << c.to.x << ", " << c.to.y;
}

TEST_F(GameSceneTest, IntegersBecomePlainDecimalText) {
    // Covers zero, a long number without separators and a negative one with its sign.
    EXPECT_EQ(GameScene::IntToString(0), "0");
    EXPECT_EQ(GameScene::IntToString(1234567), "1234567");
    EXPECT_EQ(GameScene::IntToString(-42), "-42");
}

TEST_F(GameSceneTest, ShipPositionIsKnownAfterTheShipLeftTheField) {
    GameScene* battle = started();
    EXPECT_EQ(battle->getMyShipPosition(), kShipHome);
    // Takes the ship off the layer. The battle still holds the ship itself, so asking for its
    // position must go on working and give the last place it stood.
    battle->removeAllBullet();
    EXPECT_EQ(battle->getMyShipPosition(), kShipHome);
}

}  // namespace
