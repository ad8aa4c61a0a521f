/*
 * Puts bullets on a battle field and checks how they are made, live, move, are listed and are
 * drawn. Some tests age a bullet with stepBullets at 60 frames a second, through swelling, flight
 * and shrinking; others call ChangeState and move directly to look at single steps without the
 * swell. Flags on the battle, such as slowActive, blackholeActive and isStealth, are set between
 * steps to change what the next step does. Because a bullet starts at scale 0 and unmoving, a test
 * that wants motion must first let it swell or call ChangeState. A second fixture adds a black
 * hole to the same field.
 */
#include "battle/enemies/Bullet.h"

#include "arsenal/ItemKind.h"
#include "battle/GameScene.h"
#include "battle/enemies/BulletColors.h"
#include "engine/CallFunc.h"
#include "engine/DelayTime.h"
#include "engine/Director.h"
#include "engine/Ease.h"
#include "engine/MainThreadQueue.h"
#include "engine/NullRenderer.h"
#include "engine/Random.h"
#include "engine/ScaleTo.h"
#include "engine/Sequence.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "support/BattleField.h"
#include "support/RecordingRenderer.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// The three frame counts are ages since birth, at 60 steps to the second: 1 s is 60, 13 s is 780
// and 13.5 s is 810. If the bullet's timing changes, these must change with it.
constexpr int kSwellFrames = 60;    // a bullet starts to fly one second after it is born
constexpr int kShrinkFrame = 780;   // and starts to shrink away at 13 s
constexpr int kDeathFrame = 810;    // and is done at 13.5 s
constexpr int kBlackholeTag = 6666;
constexpr int kSlowItem = ItemKind::kSlow;

// The helpers work on the battle that the base fixture supplies, so every bullet they make shares
// one field, one ship and one set of flags within a test.
class BulletTest : public test::BattleField {
protected:
    // A bullet on the field as an emitter puts it there.
    Bullet* shot(int kind, eng::Vec2 at, float heading, float speed, float accel = 0, float angleSpeed = 0) {
        Bullet* bullet = Bullet::create(kind);
        EXPECT_NE(bullet, nullptr);
        // EXPECT_NE only records the failure and carries on, so a null bullet has to be stopped
        // here before it is used.
        if (!bullet) return nullptr;
        // The motion is set before the bullet is listed. Once it is on the list its state lives
        // there, and state() reads and writes the list's entry.
        bullet->initState(at, heading, angleSpeed, speed, accel);
        battle->field.add(battle->field.bullets, bullet, 99);
        return bullet;
    }
    // ... and one that has swollen in and just started to fly (it has taken its first step).
    Bullet* flying(int kind, eng::Vec2 at, float heading, float speed, float accel = 0, float angleSpeed = 0) {
        Bullet* bullet = shot(kind, at, heading, speed, accel, angleSpeed);
        // This ages the whole field, not just the new bullet. After two calls in a row the first
        // bullet is 120 frames old and has taken 61 steps, so tests that need a starting point
        // read getPosition afterwards.
        stepBullets(kSwellFrames);
        EXPECT_TRUE(bullet->getMovingState());
        return bullet;
    }
    // Compares addresses in the field's own list, so it may be asked about a bullet that has
    // already left, as long as the caller still holds it.
    bool listed(const Bullet* bullet) const {
        for (auto& b : battle->field.bullets)
            if (b.get() == bullet) return true;
        return false;
    }
    // Positions come out of trigonometry and repeated float sums, so they are compared by
    // distance, to within a thousandth of a pixel, and not for equality.
    static bool near(eng::Vec2 a, eng::Vec2 b, float tolerance = 1e-3f) { return a.distance(b) < tolerance; }
};

// ---------------------------------------------------------------- creation

TEST_F(BulletTest, EachKindWearsItsPictureAndTakesItsRadiiFromIt) {
    struct Case {
        int kind;
        const char* picture;
        float hit, outer;  // a fifth and a half of the picture's smaller side
    };
    const Case cases[] = {
        {1, "bullet_2.png", 7.2f, 18}, {2, "bullet_1.png", 6, 15}, {3, "bullet_2.png", 7.2f, 18},
        {4, "bullet_2.png", 7.2f, 18}, {5, "bullet_2.png", 7.2f, 18}, {6, "bullet_2.png", 7.2f, 18},
    };
    // The radii follow from the picture: a smaller side of 36 px gives 36 / 5 = 7.2 and 36 / 2 =
    // 18, and one of 30 px gives 6 and 15. Swapping a picture for one of another size changes what
    // the bullet hits.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Bullet* bullet = Bullet::create(c.kind);
        ASSERT_NE(bullet, nullptr);
        const std::string& key = bullet->getTexture()->getKey();
        // Only the tail of the texture key is compared, so a folder in front of the file name does
        // not matter.
        EXPECT_EQ(key.substr(key.size() - std::string(c.picture).size()), c.picture);
        EXPECT_EQ(bullet->state().type, c.kind);
        EXPECT_FLOAT_EQ(bullet->state().hitRadius, c.hit);
        EXPECT_FLOAT_EQ(bullet->state().outerRadius, c.outer);
        EXPECT_FALSE(bullet->getMovingState());
        EXPECT_FALSE(bullet->getDieState());
        EXPECT_FALSE(bullet->state().absorbing);
        EXPECT_FALSE(bullet->state().slowed);
    }
}

TEST_F(BulletTest, UnknownKindMakesNoBullet) {
    // 0 and 7 lie just outside the valid kinds 1 to 6.
    for (int kind : {0, 7, -1}) {
        SCOPED_TRACE(kind);
        // Cleared on each pass, so that the message found below belongs to this kind and not to
        // the one before.
        log().clear();
        EXPECT_EQ(Bullet::create(kind), nullptr);
        EXPECT_TRUE(log().contains("no bullet of kind " + std::to_string(kind)));
    }
}

TEST_F(BulletTest, ColourIsDrawnOnceFromTheThirtyTwoBitSourceAndTintsTheBullet) {
    // The generator is seeded twice with the same value: first to write down the twenty draws,
    // then to let twenty bullets make them. A bullet that drew twice, or from another source,
    // would shift the sequence and fail from then on.
    eng::Random::seed(42);
    int expected[20];
    for (int& c : expected) c = static_cast<int>(eng::Random::random32() % 10);
    eng::Random::seed(42);
    for (int want : expected) {
        Bullet* bullet = Bullet::create(Bullet::kStraight);
        ASSERT_NE(bullet, nullptr);
        EXPECT_EQ(bullet->getColor(), want);
        // Bullet::getColor gives the colour index, while the base class's getColor gives the tint
        // on screen; the qualified call is needed to reach the second.
        EXPECT_EQ(bullet->eng::Sprite::getColor(), *BulletColors::of(want));
    }
}

TEST_F(BulletTest, InitialMotionIsTakenAsGivenAndPlacesTheSprite) {
    Bullet* bullet = shot(Bullet::kStraight, {300, 400}, 0.3f, 4, 0.25f, 0.01f);
    EXPECT_EQ(bullet->state().position, eng::Vec2(300, 400));
    EXPECT_EQ(bullet->getPosition(), eng::Vec2(300, 400));
    EXPECT_FLOAT_EQ(bullet->state().angle, 0.3f);
    EXPECT_FLOAT_EQ(bullet->state().angleSpeed, 0.01f);
    EXPECT_FLOAT_EQ(bullet->state().speed, 4);
    EXPECT_FLOAT_EQ(bullet->state().accel, 0.25f);
}

// ---------------------------------------------------------------- life

TEST_F(BulletTest, SwellsInStillForOneSecondThenFlies) {
    Bullet* bullet = shot(Bullet::kStraight, {600, 1000}, 0, 5, 1);
    EXPECT_EQ(bullet->getScale(), 0.0f);
    bool overshot = false;
    // Runs frames 1 to 59, one short of the start, so the single step after the loop is the frame
    // in which the bullet must begin to fly.
    for (int frame = 1; frame < kSwellFrames; ++frame) {
        stepBullets();
        ASSERT_FALSE(bullet->getMovingState()) << frame;
        ASSERT_EQ(bullet->getPosition(), eng::Vec2(600, 1000)) << frame;
        overshot = overshot || bullet->getScale() > 1.0f;
    }
    EXPECT_TRUE(overshot);  // it swells with a little overshoot
    stepBullets();          // frame 60: it starts and takes its first step
    EXPECT_TRUE(bullet->getMovingState());
    EXPECT_FLOAT_EQ(bullet->getScale(), 1.0f);
    EXPECT_TRUE(near(bullet->getPosition(), {605, 1000}));
    EXPECT_FLOAT_EQ(bullet->state().speed, 6);  // its speed grows by its acceleration after each step
}

TEST_F(BulletTest, ShrinksAwayFromThirteenSecondsAndIsDoneAtThirteenAndAHalf) {
    Bullet* bullet = shot(Bullet::kStraight, {600, 1000}, 0, 0);
    // The steps add up to the frame before the end: 779 + 5 + 15 + 10 = 809. The one step after
    // that is frame 810, where the bullet must be done and not earlier.
    stepBullets(kShrinkFrame - 1);
    EXPECT_FLOAT_EQ(bullet->getScale(), 1.0f);
    stepBullets(5);
    EXPECT_GT(bullet->getScale(), 1.0f);  // it draws back a little before it goes
    stepBullets(15);
    EXPECT_LT(bullet->getScale(), 1.0f);
    EXPECT_GT(bullet->getScale(), 0.0f);
    EXPECT_TRUE(bullet->getMovingState());  // still flying while it shrinks
    stepBullets(kDeathFrame - kShrinkFrame - 20);
    EXPECT_FALSE(bullet->getDieState());
    stepBullets();
    EXPECT_TRUE(bullet->getDieState());
    EXPECT_EQ(bullet->getScale(), 0.0f);
    EXPECT_TRUE(listed(bullet));  // taking it off the field is the collision pass's work
}

TEST_F(BulletTest, MineStaysWhereItWasLaidUntilItExpires) {
    Bullet* mine = shot(Bullet::kMine, {123, 456}, 0.7f, 0, 0);
    for (int frame = 1; frame <= kDeathFrame; ++frame) {
        stepBullets();
        ASSERT_EQ(mine->getPosition(), eng::Vec2(123, 456)) << frame;
    }
    EXPECT_TRUE(mine->getDieState());
}

TEST_F(BulletTest, StoppedBulletHoldsStillButStillExpiresOnTime) {
    Bullet* bullet = flying(Bullet::kStraight, {600, 1000}, 0.25f, 3);
    bullet->Stop();
    const eng::Vec2 held = bullet->getPosition();
    // flying has used up 60 frames, so 810 - 60 - 1 = 749 more bring the bullet to frame 809.
    // Stopping ends its motion but must not touch its clock.
    stepBullets(kDeathFrame - kSwellFrames - 1);
    EXPECT_EQ(bullet->getPosition(), held);
    EXPECT_FALSE(bullet->getDieState());
    stepBullets();
    EXPECT_TRUE(bullet->getDieState());
}

TEST_F(BulletTest, LifeKeepsToTheFramesOfSwellFlightAndFadeActionsThroughPausesAndAbsences) {
    // Each bullet has a twin: a plain sprite that runs the swell, the start and the fade as engine
    // actions. Whenever and however the bullet is born, paused or taken off the field, it shows
    // the twin's scale to the bit and starts and ends on the twin's frames.
    struct Life {
        eng::RefPtr<Bullet> bullet;
        eng::RefPtr<eng::Sprite> twin;
        bool twinFlies = false, twinDone = false;
    };
    // The callbacks keep a plain pointer to their Life, so each one sits in its own allocation;
    // stored by value, they would move when the vector grows and the pointers would dangle.
    std::vector<std::unique_ptr<Life>> lives;
    // Makes the twin and the bullet in one call, so both are born at the same moment of the frame.
    // Their ages could otherwise differ by a frame and the exact comparison would fail.
    auto born = [&] {
        auto life = std::make_unique<Life>();
        Life* l = life.get();
        l->twin = eng::Sprite::create("bullet_2.png");
        l->twin->setScale(0);
        l->twin->runAction(eng::Ease::backOut(eng::ScaleTo::create(1.0f, 1)));
        l->twin->runAction(eng::Sequence::create(eng::DelayTime::create(1.0f),
                                                 eng::CallFunc::create([l] { l->twinFlies = true; })));
        l->twin->runAction(eng::Sequence::create(eng::DelayTime::create(13.0f),
                                                 eng::Ease::backIn(eng::ScaleTo::create(0.5f, 0)),
                                                 eng::CallFunc::create([l] { l->twinDone = true; })));
        battle->addChild(l->twin.get());
        l->bullet = shot(Bullet::kMine, {600, 1000}, 0, 0);
        lives.push_back(std::move(life));
    };
    auto bornInTheNextFrame = [&] { eng::MainThreadQueue::instance().post(born); };
    eng::Director& director = eng::Director::instance();

    born();                 // between frames
    bornInTheNextFrame();   // inside frame 1, before its actions
    // The extra 120 frames leave room for lost time. The first bullet misses 11 paused frames
    // early on, 50 while off the field from frame 100 and 15 from frame 785, the last pause
    // falling inside that absence. That is 76 in all, so it ends near frame 886, before the loop
    // stops at 930.
    for (int frame = 1; frame <= kDeathFrame + 120; ++frame) {
        if (frame == 5) bornInTheNextFrame();  // inside a paused frame
        const bool paused = frame == 5 || (frame >= 30 && frame < 40) || (frame >= 790 && frame < 796);
        if (paused) director.pause();
        if (frame == 100 || frame == 785) {
            // taken off the field for a while, and put back
            battle->removeChild(lives[0]->bullet.get(), false);
            battle->removeChild(lives[0]->twin.get(), false);
        }
        if (frame == 150 || frame == 800) {
            battle->addChild(lives[0]->bullet.get(), 99);
            battle->addChild(lives[0]->twin.get());
        }
        stepBullets();
        // Resumed straight after the step, so a pause covers exactly the frames named above.
        if (paused) director.resume();
        // The list grows while the loop runs, so a bullet is compared with its twin from the very
        // frame it was born in.
        for (std::size_t i = 0; i < lives.size(); ++i) {
            const Life& l = *lives[i];
            SCOPED_TRACE(testing::Message() << "bullet " << i << ", frame " << frame);
            ASSERT_EQ(l.bullet->getScaleX(), l.twin->getScaleX());
            ASSERT_EQ(l.bullet->getScaleY(), l.twin->getScaleY());
            ASSERT_EQ(l.bullet->getMovingState(), l.twinFlies);
            ASSERT_EQ(l.bullet->getDieState(), l.twinDone);
        }
    }
    // Shows that both posted births really ran, the one in the paused frame included; without it a
    // birth that was lost would go unnoticed.
    ASSERT_EQ(lives.size(), 3u);
    for (const auto& l : lives) EXPECT_TRUE(l->bullet->getDieState());
}

TEST_F(BulletTest, StoppingEveryActionOfABulletStopsItsLife) {
    Bullet* held = shot(Bullet::kStraight, {600, 1000}, 0, 0);
    stepBullets(10);
    const float scale = held->getScale();
    // Stopping the actions must freeze the bullet in mid-swell: the 810 frames that follow may
    // neither start it, resize it nor end it.
    held->stopAllActions();
    stepBullets(kDeathFrame);
    EXPECT_EQ(held->getScale(), scale);
    EXPECT_FALSE(held->getMovingState());
    EXPECT_FALSE(held->getDieState());
}

// ---------------------------------------------------------------- motion

TEST_F(BulletTest, HeadingsRunClockwiseInTurnsFromTheRight) {
    struct Case {
        float heading;
        eng::Vec2 step;  // one step of 10 px
    };
    // The y axis points up, so a quarter turn clockwise from the right is down. Headings outside 0
    // to 1 wrap: 1.25 acts as 0.25 and -0.25 as 0.75. An eighth of a turn splits the 10 px into 10
    // × 0.7071 on each axis.
    const Case cases[] = {
        {0, {10, 0}}, {0.25f, {0, -10}}, {0.5f, {-10, 0}}, {0.75f, {0, 10}}, {-0.25f, {0, 10}},
        {1.25f, {0, -10}}, {0.125f, {7.0710678f, -7.0710678f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        Bullet* bullet = shot(Bullet::kStraight, {600, 1000}, c.heading, 10);
        // Sets the bullet flying at once, in place of the 60 frames of swelling, so that the next
        // move is its first step.
        bullet->ChangeState();
        bullet->move();
        EXPECT_TRUE(near(bullet->getPosition(), eng::Vec2(600, 1000) + c.step));
    }
}

TEST_F(BulletTest, SpeedAndHeadingChangeAfterEveryStep) {
    // A curving, speeding bullet: each step uses the heading and speed the last one left.
    Bullet* bullet = shot(Bullet::kCurving, {600, 1000}, 0, 2, 0.5f, 0.25f);
    bullet->ChangeState();
    bullet->move();  // right by 2
    bullet->move();  // then down by 2.5
    bullet->move();  // then left by 3
    // From (600, 1000) the three steps lead to (602, 1000), (602, 997.5) and (599, 997.5). Were
    // the speed or heading changed before the step, the first one would already be 2.5 px long and
    // point down.
    EXPECT_TRUE(near(bullet->getPosition(), {599, 997.5f}));
    EXPECT_FLOAT_EQ(bullet->state().speed, 3.5f);
    EXPECT_FLOAT_EQ(bullet->state().angle, 0.75f);
}

TEST_F(BulletTest, HeadingToAPointIsMeasuredInTurnsClockwise) {
    struct Case {
        eng::Vec2 to;
        float turns;
    };
    // A point straight to the left gives -0.5 and not 0.5, although both are the same direction;
    // code that compares angles must expect that sign.
    const Case cases[] = {
        {{600, 500}, 0.25f}, {{600, 1500}, -0.25f}, {{900, 1000}, 0}, {{100, 1000}, -0.5f}, {{700, 900}, 0.125f},
    };
    Bullet* bullet = shot(Bullet::kStraight, {600, 1000}, 0, 0);
    for (const Case& c : cases) EXPECT_FLOAT_EQ(bullet->getMyShipAngle(c.to), c.turns) << c.to.x << "," << c.to.y;
}

// ---------------------------------------------------------------- the list and the picture

TEST_F(BulletTest, AListedBulletKeepsItsStateInTheListAndTakesItBackWhenItLeaves) {
    Bullet* a = shot(Bullet::kStraight, {100, 200}, 0.1f, 3);
    Bullet* b = shot(Bullet::kCurving, {300, 400}, 0.2f, 4);
    Bullet* c = shot(Bullet::kHoming, {500, 600}, 0.3f, 5);
    BulletList& list = battle->field.bullets;
    ASSERT_EQ(list.size(), 3u);
    a->state().speed = 7;
    EXPECT_EQ(&a->state(), &list.state(0));  // one state, read and written in the list
    EXPECT_FLOAT_EQ(list.state(0).speed, 7);

    // The fast removal: the last entry takes the free place, node and state together.
    eng::RefPtr<Bullet> kept = a;
    ASSERT_TRUE(battle->field.remove(list, a));
    ASSERT_EQ(list.size(), 2u);
    // Of a, b, c the first is removed, so c moves from the end into place 0 and b stays at 1. The
    // order of the list is not kept, and a place number is good only until the next removal.
    EXPECT_EQ(list[0].get(), c);
    EXPECT_EQ(&c->state(), &list.state(0));
    EXPECT_EQ(list.state(0).position, eng::Vec2(500, 600));
    EXPECT_EQ(list.state(1).position, eng::Vec2(300, 400));
    EXPECT_EQ(a->state().position, eng::Vec2(100, 200));  // its own again, as it was
    EXPECT_FLOAT_EQ(a->state().speed, 7);
    // Asked through the base class, to see that plain Node code gets the same position as the
    // bullet's own accessor.
    EXPECT_EQ(static_cast<const eng::Node*>(a)->getPosition(), eng::Vec2(100, 200));
    EXPECT_FALSE(battle->field.remove(list, a));

    // On one list at a time: a listed bullet is not taken by another.
    BulletList other;
    // b is still on the field's list, so the push is refused; a has left it and is accepted.
    EXPECT_FALSE(other.push(b));
    EXPECT_TRUE(other.push(a));
    EXPECT_EQ(&a->state(), &other.state(0));
    // Clearing a list must hand the state back just as a removal does, or the speed of 7 would be
    // lost with it.
    other.clear();
    EXPECT_FLOAT_EQ(a->state().speed, 7);
}

TEST_F(BulletTest, BulletsAreToldByTheirPlaceInMemoryAndTheirBlocksAreUsedAgain) {
    Bullet* bullet = shot(Bullet::kStraight, {100, 100}, 0, 0);
    eng::Sprite* sprite = eng::Sprite::create("bullet_2.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(Bullet::isBullet(bullet));
    EXPECT_FALSE(Bullet::isBullet(sprite));
    EXPECT_FALSE(Bullet::isBullet(battle));
    EXPECT_FALSE(Bullet::isBullet(nullptr));

    // A bullet that is gone leaves its block to the next one made.
    const void* place = bullet;
    battle->field.remove(battle->field.bullets, bullet);
    // The block is free only after the frame has ended, so a bullet made before this step would
    // get another place.
    stepFrames(1);  // the pool of released objects lets it go
    Bullet* next = Bullet::create(Bullet::kStraight);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(static_cast<const void*>(next), place);
    EXPECT_TRUE(Bullet::isBullet(next));
}

TEST_F(BulletTest, IsDrawnWhereItFlewAndAWalkThatShowsNothingSkipsIt) {
    Bullet* bullet = flying(Bullet::kStraight, {600, 1000}, 0, 10);
    stepBullets(5);
    const eng::Vec2 at = bullet->getPosition();
    // One step taken in flying and five more here make six steps of 10 px: 600 + 60 = 660.
    ASSERT_TRUE(near(at, {660, 1000}));

    test::RecordingRenderer drawn;
    battle->visit(drawn, eng::AffineTransform::identity());
    bool found = false;
    for (const auto& quad : drawn.quads())
        if (quad.texture == bullet->getTexture() && near(quad.centre, at)) found = true;
    EXPECT_TRUE(found);
    EXPECT_EQ(static_cast<const eng::Node*>(bullet)->getPosition(), at);

    eng::NullRenderer walker;
    battle->visit(walker, eng::AffineTransform::identity());
    const uint64_t without = walker.counts().quads;
    // Set to full size by hand, since a newborn bullet has scale 0 and might be left out for that
    // reason alone. The quad count must stay the same with this visible bullet on the field.
    shot(Bullet::kStraight, {300, 300}, 0, 0)->setScale(1);
    walker.resetCounts();
    battle->visit(walker, eng::AffineTransform::identity());
    EXPECT_EQ(walker.counts().quads, without);
}

// ---------------------------------------------------------------- the homing kind

TEST_F(BulletTest, HomingBulletCrawlsTowardsTheShipWhateverItsSpeed) {
    parkShip({600, 400});
    Bullet* bullet = flying(Bullet::kHoming, {600, 1000}, 0, 10, 1);
    EXPECT_TRUE(near(bullet->getPosition(), {600, 998.5f}));  // its first step
    // The ship is put level with the bullet, so the new heading is exactly 0 and the step runs
    // along x only.
    parkShip({900, 998.5f});                                    // the ship slips to its right
    stepBullets();
    EXPECT_TRUE(near(bullet->getPosition(), {601.5f, 998.5f}));
    EXPECT_FLOAT_EQ(bullet->state().angle, 0);
    stepBullets(9);
    // Ten steps of 1.5 px from 600 give 615. The given speed of 10 and its acceleration would have
    // carried it much farther.
    EXPECT_TRUE(near(bullet->getPosition(), {615, 998.5f}));
}

TEST_F(BulletTest, HomingBulletStandsStillWhileTheShipIsInStealth) {
    parkShip({600, 400});
    Bullet* bullet = flying(Bullet::kHoming, {600, 1000}, 0, 10);
    battle->run.isStealth = true;
    const eng::Vec2 at = bullet->getPosition();
    stepBullets(30);
    EXPECT_EQ(bullet->getPosition(), at);
    battle->run.isStealth = false;
    stepBullets();
    // Once the stealth ends the bullet takes up the chase with an ordinary step of 1.5 px down
    // towards the ship.
    EXPECT_TRUE(near(bullet->getPosition(), at + eng::Vec2(0, -1.5f)));
}

TEST_F(BulletTest, HomingBulletBacksAwayFromASuperShieldOrATurret) {
    struct Case {
        const char* what;
        bool superShield, turret;
    };
    const Case cases[] = {{"super shield", true, false}, {"turret", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        parkShip({600, 400});
        // Both flags are written in each case, so the super shield of the first case is off again
        // when the turret is tried.
        battle->ship->superShieldOn = c.superShield;
        battle->ship->machineGunMode = c.turret;
        Bullet* bullet = shot(Bullet::kHoming, {600, 1000}, 0, 10);
        bullet->ChangeState();
        bullet->move();
        bullet->move();
        // Two steps of 1.5 px away from the ship below: 1000 + 3. The retreat comes from stepping
        // backwards, as the heading still points down at the ship.
        EXPECT_TRUE(near(bullet->getPosition(), {600, 1003}));
        EXPECT_FLOAT_EQ(bullet->state().angle, 0.25f);  // still facing the ship
    }
}

TEST_F(BulletTest, OnlyTheHomingKindFollowsTheShip) {
    parkShip({100, 100});
    Bullet* bullet = flying(Bullet::kStraight, {600, 1000}, 0, 4);
    EXPECT_TRUE(near(bullet->getPosition(), {604, 1000}));
    EXPECT_FLOAT_EQ(bullet->state().angle, 0);
}

// ---------------------------------------------------------------- the smog

TEST_F(BulletTest, SmogShortensTheStepByItsLevel) {
    struct Case {
        int level;
        float divisor;
    };
    // The divisor is 3 plus 0.15 for each level: level 4 gives 3.6 and level 10 gives 4.5. A speed
    // of 9 thus makes steps of 3, 2.5 and 2 px.
    const Case cases[] = {{0, 3}, {4, 3.6f}, {10, 4.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        battle->record.itemLevel[kSlowItem] = c.level;
        battle->arsenal.slowActive = true;
        Bullet* bullet = shot(Bullet::kStraight, {600, 1000}, 0, 9, 1);
        bullet->ChangeState();
        bullet->move();
        EXPECT_TRUE(near(bullet->getPosition(), {600 + 9 / c.divisor, 1000}));
        EXPECT_FLOAT_EQ(bullet->state().speed, 10);  // the speed itself keeps growing
        EXPECT_TRUE(bullet->state().slowed);
        EXPECT_EQ(bullet->eng::Sprite::getColor(), BulletColors::kSlowed);
    }
}

TEST_F(BulletTest, BulletCaughtInTheSmogStaysSlowedAfterItClears) {
    battle->arsenal.slowActive = true;
    Bullet* caught = flying(Bullet::kStraight, {600, 1000}, 0, 6);
    const int colour = caught->getColor();
    // The smog is cleared after the first bullet has taken its first step in it and before the
    // second is born, so only the first is marked.
    battle->arsenal.slowActive = false;
    Bullet* later = flying(Bullet::kStraight, {600, 500}, 0, 6);

    const eng::Vec2 caughtAt = caught->getPosition();
    const eng::Vec2 laterAt = later->getPosition();
    stepBullets();
    // At item level 0 the divisor is 3, so the marked bullet goes 6 / 3 = 2 px while the other
    // goes the full 6.
    EXPECT_TRUE(near(caught->getPosition(), caughtAt + eng::Vec2(2, 0)));
    EXPECT_TRUE(near(later->getPosition(), laterAt + eng::Vec2(6, 0)));
    EXPECT_TRUE(caught->state().slowed);
    EXPECT_EQ(caught->getColor(), colour);  // its own colour index is kept for its splash
    EXPECT_EQ(caught->eng::Sprite::getColor(), BulletColors::kSlowed);
    EXPECT_FALSE(later->state().slowed);
    EXPECT_EQ(later->eng::Sprite::getColor(), *BulletColors::of(later->getColor()));
}

TEST_F(BulletTest, HomingBulletInTheSmogCrawlsSlower) {
    parkShip({600, 400});
    battle->arsenal.slowActive = true;
    Bullet* bullet = shot(Bullet::kHoming, {600, 1000}, 0, 10);
    bullet->ChangeState();
    bullet->move();
    // The homing step of 1.5 px is divided as well: 1.5 / 3 = 0.5.
    EXPECT_TRUE(near(bullet->getPosition(), {600, 999.5f}));
}

// ---------------------------------------------------------------- the black hole

class BlackholeTest : public BulletTest {
protected:
    void SetUp() override {
        BulletTest::SetUp();
        hole = eng::Sprite::create();
        hole->setPosition(kHole);
        battle->addChild(hole, 2, kBlackholeTag);
        battle->arsenal.blackholeActive = true;
    }
    static constexpr eng::Vec2 kHole{600, 1000};
    eng::Sprite* hole = nullptr;
};

TEST_F(BlackholeTest, EveryKindTurnsForTheHoleAndGathersSpeed) {
    // The ship is parked below and the hole lies above, so a homing bullet that still chased the
    // ship would go the wrong way. It also has to use its own speed of 2 here, not its usual 1.5
    // px.
    parkShip({600, 200});
    for (int kind : {Bullet::kStraight, Bullet::kCurving, Bullet::kHoming, Bullet::kMine}) {
        SCOPED_TRACE(kind);
        Bullet* bullet = shot(kind, {600, 600}, 0.25f, 2, 0.1f, 0.01f);
        bullet->ChangeState();
        bullet->move();
        EXPECT_TRUE(near(bullet->getPosition(), {600, 602}));  // up towards the hole, not down
        EXPECT_FLOAT_EQ(bullet->state().angle, -0.25f + 0.01f);         // its own turning is added after the aim
        EXPECT_FLOAT_EQ(bullet->state().speed, 2 + 0.1f + 0.02f);       // its own acceleration and the pull
    }
}

TEST_F(BlackholeTest, SmogSlowsTheFallIntoTheHole) {
    battle->arsenal.slowActive = true;
    Bullet* bullet = shot(Bullet::kStraight, {900, 1000}, 0, 6);
    bullet->ChangeState();
    bullet->move();
    // The hole is to the left, and the step of 6 is cut to 6 / 3 = 2 px: 900 - 2 = 898.
    EXPECT_TRUE(near(bullet->getPosition(), {898, 1000}));
    EXPECT_TRUE(bullet->state().slowed);
}

TEST_F(BlackholeTest, BulletWithinFiftyPixelsIsSwallowedOnceAndLeavesTheField) {
    battle->arsenal.blackholeActive = false;  // both have swollen in, standing 100 px above the hole
    Bullet* outside = flying(Bullet::kStraight, {600, 1100}, 0, 0);
    Bullet* inside = flying(Bullet::kStraight, {600, 1100}, 0, 0);
    battle->arsenal.blackholeActive = true;
    // Both stand 100 px from the centre, so steps of 49 and 51 leave them 51 and 49 px away, one
    // on each side of the 50 px limit. The check is made after the step, on the new position.
    outside->state().speed = 49;
    inside->state().speed = 51;
    outside->move();  // 51 px short of the centre
    inside->move();   // 49 px short
    EXPECT_FALSE(outside->state().absorbing);
    outside->state().speed = -20;  // and back out, so the pull cannot bring it in while we watch
    EXPECT_FALSE(outside->state().absorbing);
    EXPECT_TRUE(inside->state().absorbing);
    eng::RefPtr<Bullet> keep = inside;

    // It keeps falling in while it shrinks, and is not swallowed a second time.
    inside->state().speed = 0;
    // The swallowing takes 0.3 s, which is 18 frames. After 17 the bullet must still be on the
    // list and on the field, almost gone in size; the next frame takes it off both.
    stepBullets(17);
    EXPECT_TRUE(listed(inside));
    EXPECT_EQ(inside->getParent(), battle);
    EXPECT_GT(inside->getScale(), 0.0f);
    EXPECT_LT(inside->getScale(), 0.1f);
    EXPECT_LT(inside->getPosition().distance(kHole), 49);
    stepBullets();  // 0.3 s after it was caught
    EXPECT_FALSE(listed(inside));
    EXPECT_EQ(inside->getParent(), nullptr);
    EXPECT_TRUE(listed(outside));
    EXPECT_FALSE(outside->state().absorbing);
    EXPECT_EQ(outside->getScale(), 1.0f);
}

TEST_F(BlackholeTest, BulletsSwallowedTogetherLeaveTheFieldInTheirOrderOfBirth) {
    battle->arsenal.blackholeActive = false;
    Bullet* first = flying(Bullet::kStraight, {600, 1040}, 0, 0);
    Bullet* second = flying(Bullet::kStraight, {640, 1000}, 0, 0);
    Bullet* third = flying(Bullet::kStraight, {600, 100}, 0, 0);
    Bullet* fourth = flying(Bullet::kStraight, {100, 1000}, 0, 0);
    battle->arsenal.blackholeActive = true;
    // Both already stand 40 px from the hole, so even a step at speed 0 is enough to have them
    // caught.
    second->move();  // caught first ...
    first->move();   // ... but born first
    ASSERT_TRUE(first->state().absorbing && second->state().absorbing);
    stepBullets(18);
    // Each leaves by swapping places with the last on the list: first, then second.
    ASSERT_EQ(battle->field.bullets.size(), 2u);
    // From first, second, third, fourth, removing first puts fourth in place 0, and removing
    // second puts third in place 1. Taken off in the order they were caught, they would leave
    // third before fourth, so the final order shows which went first.
    EXPECT_EQ(battle->field.bullets[0].get(), fourth);
    EXPECT_EQ(battle->field.bullets[1].get(), third);
}

TEST_F(BlackholeTest, BulletsGoBackToTheirOwnWayWhenTheHoleCloses) {
    // It starts out heading down, away from the hole, so a second step upwards can only come from
    // the heading it was given by the hole.
    Bullet* bullet = shot(Bullet::kStraight, {600, 600}, 0.25f, 2);
    bullet->ChangeState();
    bullet->move();
    battle->arsenal.blackholeActive = false;
    const eng::Vec2 at = bullet->getPosition();
    bullet->move();
    // It keeps the heading the hole gave it, and the speed it gained, but no more pull.
    EXPECT_TRUE(near(bullet->getPosition(), at + eng::Vec2(0, 2.02f)));
    EXPECT_FLOAT_EQ(bullet->state().speed, 2.02f);
}

}  // namespace
