/*
 * Launches ships in a running scene and checks what their radii, parts, fading, motion, shield,
 * turret and charge effect come out as. Part levels travel through the save database, so equip has
 * to come before launch, which builds the ship from the stored levels and adds it to the scene.
 * Motion advances once per move call, while turns, scaling and delayed removals advance with
 * stepFrames at 60 frames a second, so 6 frames are 0.1 s. Expected child positions are in hull
 * pixels and follow from the 200 by 300 picture of SetUp, whose middle is (100, 150).
 */
#include "battle/Ship.h"

#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "engine/TextureCache.h"
#include "save/SaveDatabase.h"
#include "save/SaveStatements.h"
#include "support/TestWorld.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

class ShipTest : public test::TestWorld {
protected:
    void SetUp() override {
        TestWorld::SetUp();
        // The default character has no parts, so a ship launched without equip is a bare hull. A
        // failed ASSERT in SetUp makes GoogleTest skip the test body.
        ASSERT_TRUE(SaveDatabase::createDefaults());
        assets().image("body.png", 200, 300);
        scene = eng::Scene::create();
        eng::Director::instance().runWithScene(scene);
    }

    void equip(int front, int middle, int back, int s1 = 0, int s2 = 0, int s3 = 0, int s4 = 0) {
        // A failed ASSERT leaves only this helper, not the calling test, which then goes on with
        // whatever levels are stored.
        ASSERT_TRUE(SaveDatabase::write(SaveStatements::kUpdateCharacter, front, middle, back, s1, s2, s3, s4));
    }

    Ship* launch(eng::Vec2 at = {600, 1000}) {
        Ship* ship = Ship::createAtPosition("body.png", at);
        // A missing picture gives a null ship, which is passed on for the caller to check instead
        // of being added. Actions of the ship run under stepFrames because it hangs in the running
        // scene.
        if (ship) scene->addChild(ship);
        return ship;
    }

    static std::string pictureOf(eng::Node* node) {
        auto* sprite = dynamic_cast<eng::Sprite*>(node);
        if (!sprite || !sprite->getTexture()) return "";
        const std::string& key = sprite->getTexture()->getKey();
        // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole key is
        // returned. With one, "a/b/head_2.png" becomes "head_2.png".
        return key.substr(key.find_last_of('/') + 1);
    }

    // Counts every match, because getChildByTag hands back a single child and would hide a
    // duplicate.
    static int childrenTagged(eng::Node* parent, int tag) {
        int n = 0;
        for (eng::Node* child : parent->getChildren())
            if (child->getTag() == tag) ++n;
        return n;
    }

    eng::Scene* scene = nullptr;
};

// On screen the hull is a fifth of its picture size; the hit radius is a third of the smaller side
// there and the outer radius half of it. For 150 x 150 that side is 30 px, which gives 10 and 15.
TEST_F(ShipTest, RadiiComeFromTheSmallerSideAtBattleScale) {
    struct Case {
        int width, height;
        float hit, outer;
    };
    const Case cases[] = {
        {200, 300, 40.0f / 3, 20.0f},  // width is the smaller side: 40 px on screen
        {300, 100, 20.0f / 3, 10.0f},  // height is: 20 px
        {150, 150, 10.0f, 15.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        assets().image("hull.png", c.width, c.height);
        Ship* ship = Ship::createAtPosition("hull.png", {0, 0});
        ASSERT_NE(ship, nullptr);
        EXPECT_FLOAT_EQ(ship->hitRadius, c.hit);
        EXPECT_FLOAT_EQ(ship->outerRadius, c.outer);
        // Each case reuses the name hull.png with another size, so the cached texture has to go or
        // the next ship would get the previous picture.
        eng::TextureCache::instance().removeAll();
    }
}

TEST_F(ShipTest, MissingPictureGivesNoShip) {
    EXPECT_EQ(Ship::createAtPosition("no_such_hull.png", {0, 0}), nullptr);
}

TEST_F(ShipTest, PartsFollowTheStoredLevels) {
    // Three different levels, so that mixing up front, middle and back would show in the fields
    // and in the picture numbers.
    equip(2, 3, 1, 1, 0, 1, 0);
    Ship* ship = launch();
    ASSERT_NE(ship, nullptr);
    EXPECT_EQ(ship->front, 2);
    EXPECT_EQ(ship->middle, 3);
    EXPECT_EQ(ship->back, 1);
    EXPECT_EQ(ship->skill1, 1);
    EXPECT_EQ(ship->skill2, 0);
    EXPECT_EQ(ship->skill3, 1);
    EXPECT_EQ(ship->skill4, 0);

    struct Part {
        int tag;
        const char* picture;
        eng::Vec2 at;
        eng::Vec2 anchor;
        int z;
    };
    // The x of 100 is half the hull's width. The head is anchored at its top edge at 300 + 25, the
    // body is centred 10 px above the middle at 150 + 10, and the booster's lower z order draws it
    // beneath both.
    const Part parts[] = {
        {Ship::kHeadTag, "head_2.png", {100, 325}, {0.5f, 1.0f}, 12},  // hung 25 px above the hull
        {Ship::kBodyTag, "body_3.png", {100, 160}, {0.5f, 0.5f}, 12},
        {Ship::kBoosterTag, "booster_1.png", {100, 40}, {0.5f, 0.5f}, 10},
    };
    for (const Part& p : parts) {
        SCOPED_TRACE(p.picture);
        eng::Node* part = ship->getChildByTag(p.tag);
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(pictureOf(part), p.picture);
        EXPECT_EQ(part->getPosition(), p.at);
        EXPECT_EQ(part->getAnchorPoint(), p.anchor);
        EXPECT_EQ(part->getLocalZOrder(), p.z);
    }
}

TEST_F(ShipTest, BareHullHasNoPartsAndStealthFadesOnlyTheHull) {
    Ship* ship = launch();
    ASSERT_NE(ship, nullptr);
    EXPECT_EQ(ship->getChildrenCount(), 0u);
    ship->SetHide();
    EXPECT_EQ(ship->getOpacity(), 40);
    ship->UnHide();
    EXPECT_EQ(ship->getOpacity(), 255);
}

TEST_F(ShipTest, StealthFadesHullAndPartsButNotTheShield) {
    equip(1, 1, 1);
    Ship* ship = launch();
    ASSERT_NE(ship, nullptr);
    ship->setShield();
    ship->SetHide();
    for (int tag : {Ship::kHeadTag, Ship::kBodyTag, Ship::kBoosterTag}) {
        SCOPED_TRACE(tag);
        // A part has to show exactly 40, the same as the hull; a fade applied once to the part and
        // again through the hull would come out lower.
        EXPECT_EQ(ship->getChildByTag(tag)->getDisplayedOpacity(), 40);
    }
    EXPECT_EQ(ship->getOpacity(), 40);
    EXPECT_EQ(ship->getChildByTag(Ship::kShieldTag)->getDisplayedOpacity(), 255);
    ship->UnHide();
    for (int tag : {Ship::kHeadTag, Ship::kBodyTag, Ship::kBoosterTag})
        EXPECT_EQ(ship->getChildByTag(tag)->getDisplayedOpacity(), 255);
}

TEST_F(ShipTest, DestinationUnderThreePixelsNeitherMovesNorTurns) {
    Ship* ship = launch();
    ship->setDestination({602.9f, 1000});
    // Six calls pass the turning point of every third call twice, so a turn would have shown. The
    // calls still count in moveCount although the ship stands still.
    for (int i = 0; i < 6; ++i) ship->move();
    stepFrames(10);
    EXPECT_EQ(ship->getPosition(), eng::Vec2(600, 1000));
    EXPECT_EQ(ship->getRotation(), 0.0f);
    EXPECT_EQ(ship->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(ship->moveCount, 6);
}

TEST_F(ShipTest, ThreeHundredPixelsAreThreeStepsOfOneHundred) {
    Ship* ship = launch();
    ship->setDestination({900, 1000});
    // The step is a third of the distance at the time of setDestination, 300 / 3 = 100, and stays
    // that size instead of shrinking with what is left. Once at 900 further calls change nothing.
    const float expected[] = {700, 800, 900, 900, 900};
    for (float x : expected) {
        ship->move();
        EXPECT_FLOAT_EQ(ship->getPositionX(), x);
        EXPECT_FLOAT_EQ(ship->getPositionY(), 1000);
    }
}

TEST_F(ShipTest, NoseTurnsTowardsTheMotionOnEveryThirdCall) {
    struct Case {
        eng::Vec2 to;
        float degrees;  // clockwise from straight up
    };
    const Case cases[] = {
        {{900, 1000}, 90},    // right
        {{300, 1000}, 270},   // left: 90 - 180
        {{600, 1300}, 0},     // up
        {{900, 1300}, 45},    // up and right
        {{600, 700}, 180},    // down
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.to.x << ", " << c.to.y);
        Ship* ship = launch();
        ship->setDestination(c.to);
        ship->move();
        ship->move();
        // Two calls have moved the ship but started no turn; the third starts exactly one action.
        EXPECT_EQ(ship->getNumberOfRunningActions(), 0u);
        ship->move();
        EXPECT_EQ(ship->getNumberOfRunningActions(), 1u);
        stepFrames(6);  // the turn takes 0.1 s
        // Both angles are brought into one turn before comparing, since -90 and 270 are the same
        // heading and the ship may report either.
        float want = std::fmod(c.degrees + 360.0f, 360.0f);
        float got = std::fmod(ship->getRotation() + 360.0f, 360.0f);
        EXPECT_NEAR(got, want, 1e-3);
        ship->removeFromParent();
    }
}

TEST_F(ShipTest, SmallStepsMoveWithoutTurning) {
    Ship* ship = launch();
    ship->setDestination({606, 1000});  // a step of 2 px: far enough to move, too short to turn
    // The first two calls reach 602 and 604. By then 2 px are left, under the three pixel limit,
    // so the third call stays at 604 and never gets to 606.
    for (int i = 0; i < 3; ++i) ship->move();
    EXPECT_FLOAT_EQ(ship->getPositionX(), 604);
    EXPECT_EQ(ship->getNumberOfRunningActions(), 0u);
}

TEST_F(ShipTest, ShieldTwiceLeavesOneShield) {
    Ship* ship = launch();
    ship->setShield();
    ship->setShield();
    EXPECT_TRUE(ship->shieldOn);
    EXPECT_EQ(childrenTagged(ship, Ship::kShieldTag), 1);
    eng::Node* shield = ship->getChildByTag(Ship::kShieldTag);
    EXPECT_EQ(shield->getPosition(), eng::Vec2(100, 150));
    // The shield starts at scale 0 and only grows as frames pass, so this has to be read before
    // stepFrames.
    EXPECT_EQ(shield->getScale(), 0.0f);
    stepFrames(18);  // grows to 4 in 0.3 s
    EXPECT_FLOAT_EQ(shield->getScale(), 4.0f);
    EXPECT_EQ(pictureOf(shield), "shield_2.png");  // then shimmers through its pictures, 0.1 s each
    stepFrames(6);
    EXPECT_EQ(pictureOf(shield), "shield_3.png");

    ship->unsetShield();
    EXPECT_FALSE(ship->shieldOn);
    EXPECT_EQ(ship->getChildByTag(Ship::kShieldTag), nullptr);
    ship->unsetShield();  // nothing left to take down
    EXPECT_FALSE(ship->shieldOn);
}

TEST_F(ShipTest, SuperShieldIsAFlagOnly) {
    Ship* ship = launch();
    ship->setSuperShield();
    EXPECT_TRUE(ship->superShieldOn);
    EXPECT_EQ(ship->getChildrenCount(), 0u);
    ship->unsetSuperShield();
    EXPECT_FALSE(ship->superShieldOn);
}

TEST_F(ShipTest, TurretHoldsTheShipUntilItIsPackedAway) {
    Ship* ship = launch();
    ship->setMachineGun();
    ASSERT_TRUE(ship->machineGunMode);
    // Walks the tags from base to muzzle as a number range, so the five turret tags must stay
    // consecutive.
    for (int tag = Ship::kTurretBaseTag; tag <= Ship::kTurretMuzzleTag; ++tag) EXPECT_EQ(childrenTagged(ship, tag), 1);
    EXPECT_TRUE(dynamic_cast<eng::Sprite*>(ship->getChildByTag(Ship::kTurretLeftWingTag))->isFlippedX());
    EXPECT_FALSE(dynamic_cast<eng::Sprite*>(ship->getChildByTag(Ship::kTurretRightWingTag))->isFlippedX());

    ship->setDestination({900, 1000});
    for (int i = 0; i < 5; ++i) ship->move();
    EXPECT_EQ(ship->getPosition(), eng::Vec2(600, 1000));

    stepFrames(60);
    EXPECT_FLOAT_EQ(ship->getChildByTag(Ship::kTurretBarrelTag)->getScaleX(), 4.0f);

    // Packing away takes time: 72 frames are 1.2 s, when the mode ends and the ship may move
    // again, and 78 frames are 1.3 s, when the last part is removed. The checks at 71 and 72
    // frames pin the moment to a single frame.
    ship->unsetMachineGun();
    EXPECT_EQ(ship->getChildByTag(Ship::kTurretMuzzleTag), nullptr);  // gone at once
    stepFrames(71);
    EXPECT_TRUE(ship->machineGunMode);  // still for 1.2 s
    ship->move();
    EXPECT_EQ(ship->getPosition(), eng::Vec2(600, 1000));
    stepFrames(1);
    EXPECT_FALSE(ship->machineGunMode);
    stepFrames(6);  // the base is the last part to go, 1.3 s after the order
    EXPECT_EQ(ship->getChildrenCount(), 0u);
    ship->setDestination({900, 1000});
    ship->move();
    EXPECT_FLOAT_EQ(ship->getPositionX(), 700);
}

TEST_F(ShipTest, TurretDeployedAgainStaysUpAndTagsNameTheNewParts) {
    Ship* ship = launch();
    ship->setMachineGun();
    stepFrames(30);
    ship->setMachineGun();  // the old parts retract, new ones go up
    // Old and new parts are children together for a while. A count of one per tag means the
    // retracting parts have given up their tags, so that a later lookup finds the new turret.
    for (int tag = Ship::kTurretBaseTag; tag <= Ship::kTurretMuzzleTag; ++tag) {
        SCOPED_TRACE(tag);
        EXPECT_EQ(childrenTagged(ship, tag), 1);
        EXPECT_EQ(ship->getChildByTag(tag)->getScaleY(), 0.0f);  // the new part, not the old one
    }
    // The first turret's retraction must not end the mode when its 1.2 s run out, because the
    // second turret is in use by then.
    stepFrames(200);  // long past the old retraction's 1.2 s
    EXPECT_TRUE(ship->machineGunMode);
    EXPECT_EQ(ship->getChildrenCount(), 5u);  // only the new turret is left

    ship->unsetMachineGun();
    stepFrames(72);
    EXPECT_FALSE(ship->machineGunMode);
    stepFrames(6);
    EXPECT_EQ(ship->getChildrenCount(), 0u);
}

TEST_F(ShipTest, ChargeGlowsAndDrawsSparksIn) {
    Ship* ship = launch();
    ship->chargeEnergy();
    const eng::Vec2 glowAt(100, 330);
    eng::Node* glow = ship->getChildByTag(Ship::kChargeGlowTag);
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->getPosition(), glowAt);
    EXPECT_EQ(glow->getColor(), eng::Color3B(0, 148, 255));

    std::vector<eng::Node*> sparks;
    for (eng::Node* child : ship->getChildren())
        if (child != glow) sparks.push_back(child);
    ASSERT_EQ(sparks.size(), 35u);
    // The bounds below would also hold if all 35 sparks had the same offset, so this flag checks
    // that they are really scattered.
    bool allAtOnePlace = true;
    for (eng::Node* spark : sparks) {
        eng::Vec2 offset = spark->getPosition() - glowAt;
        EXPECT_GE(offset.x, -59);
        EXPECT_LE(offset.x, 60);
        EXPECT_GE(offset.y, -59);
        EXPECT_LE(offset.y, 60);
        EXPECT_EQ(spark->getColor(), eng::Color3B(0, 148, 255));
        EXPECT_EQ(spark->getLocalZOrder(), 3);
        if (spark->getPosition() != sparks.front()->getPosition()) allAtOnePlace = false;
    }
    EXPECT_FALSE(allAtOnePlace);

    // 47 frames are just under 0.8 s, so the glow is still there; one more frame reaches 48 / 60 =
    // 0.8 s.
    stepFrames(47);
    EXPECT_NE(ship->getChildByTag(Ship::kChargeGlowTag), nullptr);
    stepFrames(1);  // 0.8 s: the glow goes
    EXPECT_EQ(ship->getChildByTag(Ship::kChargeGlowTag), nullptr);
    stepFrames(4);  // the last spark starts at 0.68 s and is drawn in by 0.83 s
    EXPECT_EQ(ship->getChildrenCount(), 0u);
}

TEST_F(ShipTest, IronFrameRaisesThePartLevels) {
    Ship* ship = launch();
    ship->SetIron();
    // The stored levels were untouched, so these numbers come from SetIron itself. The frame
    // picture sits under the head's tag, at the middle of the hull.
    EXPECT_EQ(ship->front, 6);
    EXPECT_EQ(ship->middle, 6);
    EXPECT_EQ(ship->back, 5);
    eng::Node* frame = ship->getChildByTag(Ship::kHeadTag);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(pictureOf(frame), "ironman.png");
    EXPECT_EQ(frame->getPosition(), eng::Vec2(100, 150));
    EXPECT_EQ(frame->getLocalZOrder(), 12);
}

}  // namespace
