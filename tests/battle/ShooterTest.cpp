/*
 * Fires each kind of emitter frame by frame and compares the bullets that reach the battle's field
 * with headings, speeds and timing worked out in the test. One shootBullet call is one frame;
 * volley makes that call and returns the bullets it added, and most checks build on it. Headings
 * are in turns, clockwise from the right: 0 is right, 0.25 straight down, 0.5 left. Where an
 * emitter draws random numbers, the test seeds the generator, makes the same draws itself, then
 * seeds it again before firing. The last tests cover how ShooterStop takes an emitter off the
 * battle's list after some seconds.
 */
#include "battle/enemies/Shooter.h"

#include "battle/GameScene.h"
#include "battle/enemies/Bullet.h"
#include "battle/enemies/Shooter_Aiming.h"
#include "battle/enemies/Shooter_AimingNWay.h"
#include "battle/enemies/Shooter_Bent.h"
#include "battle/enemies/Shooter_Gap.h"
#include "battle/enemies/Shooter_Guided.h"
#include "battle/enemies/Shooter_NWay.h"
#include "battle/enemies/Shooter_Overtaking.h"
#include "battle/enemies/Shooter_Pattern.h"
#include "battle/enemies/Shooter_Rain.h"
#include "battle/enemies/Shooter_RandNWay.h"
#include "battle/enemies/Shooter_RollingNWay.h"
#include "battle/enemies/Shooter_Spiral.h"
#include "battle/enemies/Shooter_Stop.h"
#include "battle/enemies/Shooter_WavingNWay.h"
#include "engine/Director.h"
#include "engine/Random.h"
#include "support/BattleField.h"

#include <cmath>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// Emitters are held as std::unique_ptr<Shooter> here and in the field's list, and deleting a
// derived object through a base without a virtual destructor is undefined behaviour.
static_assert(std::has_virtual_destructor_v<Shooter>, "the battle deletes its emitters through the base");

// One bullet of a volley, as it left the emitter.
struct Shot {
    int kind;
    eng::Vec2 from;
    float heading, speed, angleSpeed, accel;
    int z;
};

class ShooterTest : public test::BattleField {
public:
    static constexpr eng::Vec2 kAt{621, 1650};  // where the emitters stand unless a test says otherwise

    // An emitter of the battle, standing at `at`, with every other field as it comes.
    template <class T>
    std::unique_ptr<T> make(eng::Vec2 at = kAt) {
        // Has to stay public: test bodies are classes derived from ShooterTest, and their factory
        // lambdas call make through a ShooterTest reference, which C++ refuses for a protected
        // member.
        auto shooter = std::make_unique<T>();
        shooter->scene = battle;
        shooter->position = at;
        return shooter;
    }

protected:
    // What one call (one frame) fired.
    std::vector<Shot> volley(Shooter& shooter) {
        // New bullets are recognised by their index alone, so this relies on firing adding at the
        // end of the list and on nothing being removed during the call. Bullets of earlier volleys
        // may stay in the field.
        const std::size_t before = battle->field.bullets.size();
        shooter.shootBullet();
        std::vector<Shot> shots;
        for (std::size_t i = before; i < battle->field.bullets.size(); ++i) {
            const Bullet* b = battle->field.bullets[i].get();
            // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
            // returns a value.
            EXPECT_EQ(b->getParent(), battle);
            const BulletState& s = b->state();
            EXPECT_EQ(static_cast<const eng::Node*>(b)->getPosition(), s.position);  // the sprite stands there too
            shots.push_back({s.type, s.position, s.angle, s.speed, s.angleSpeed, s.accel, b->getLocalZOrder()});
        }
        return shots;
    }

    // The frames (calls, counted from 0) of `frames` calls on which anything was fired.
    std::vector<int> firingFrames(Shooter& shooter, int frames) {
        std::vector<int> fired;
        // Frames are numbered from this call on. An emitter that has already been fired keeps its
        // own counter, so only with a fresh one does frame 0 here mean its first frame.
        for (int f = 0; f < frames; ++f)
            if (!volley(shooter).empty()) fired.push_back(f);
        return fired;
    }

    static std::vector<float> headings(const std::vector<Shot>& shots) {
        std::vector<float> out;
        for (const Shot& s : shots) out.push_back(s.heading);
        return out;
    }
    // Gives the multiples of step below upTo: every(10, 45) is 0, 10, 20, 30, 40. The step must be
    // positive, otherwise the loop does not end.
    static std::vector<int> every(int step, int upTo) {
        std::vector<int> out;
        for (int f = 0; f < upTo; f += step) out.push_back(f);
        return out;
    }
    // Takes one number from the shared generator, so the calls must match the emitter's draws in
    // count and order for a seeded comparison to hold.
    static double uniform() { return static_cast<double>(eng::Random::random31()) / 2147483648.0; }
    // The fan's heading: a single-precision share of the spread, the rest in double.
    static float fan(float centre, float spread, int i, int n) {
        // Needs n of at least 2, since n - 1 is the divisor. With centre 0.25, spread 1 and n = 5
        // the shares 0, 0.25, 0.5, 0.75 and 1 give headings from -0.25 to 0.75. The 0.5 is a
        // double, which widens everything after the share, and the cast rounds once at the end.
        return static_cast<float>(centre + spread * (static_cast<float>(i) / static_cast<float>(n - 1) - 0.5));
    }
};

// ---------------------------------------------------------------- the common firing rule

TEST_F(ShooterTest, VolleysLeaveOnTheFirstFrameAndEveryIntervalAfter) {
    using Factory = std::function<std::unique_ptr<Shooter>(ShooterTest&, int interval)>;
    struct Case {
        const char* recipe;
        Factory make;
    };
    // The emitter firing every `interval` frames: `count` bullets a fan and `groups` fans a
    // volley, where it has them.
    auto set = [](auto shooter, int interval, int count = 1, int groups = 1) {
        // The requires tests drop the assignment for emitter types that have no such field, so one
        // helper serves them all.
        if constexpr (requires { shooter->count; }) shooter->count = count;
        if constexpr (requires { shooter->groups; }) shooter->groups = groups;
        shooter->interval = interval;
        // The unique_ptr to the concrete type is moved into one to the base, after the fields that
        // only the concrete type has were set.
        return std::unique_ptr<Shooter>(std::move(shooter));
    };
    auto spiral = [](ShooterTest& t, int mode) {
        // Returns the concrete type, not the base, so that set can still find count and interval
        // on it.
        auto s = t.make<Shooter_Spiral>();
        s->mode = mode;
        return s;
    };
    // Waving, overtaking and pattern emitters are timed in tests of their own further down, as is
    // spiral mode 1, which ignores the interval.
    const Case cases[] = {
        {"Aiming", [&](ShooterTest& t, int n) { return set(t.make<Shooter_Aiming>(), n); }},
        {"AimingNWay", [&](ShooterTest& t, int n) { return set(t.make<Shooter_AimingNWay>(), n, 3); }},
        {"Bent", [&](ShooterTest& t, int n) { return set(t.make<Shooter_Bent>(), n, 2); }},
        {"Gap", [&](ShooterTest& t, int n) { return set(t.make<Shooter_Gap>(), n, 4); }},
        {"Guided", [&](ShooterTest& t, int n) { return set(t.make<Shooter_Guided>(), n); }},
        {"NWay", [&](ShooterTest& t, int n) { return set(t.make<Shooter_NWay>(), n, 5); }},
        {"Rain", [&](ShooterTest& t, int n) { return set(t.make<Shooter_Rain>(), n); }},
        {"RandNWay", [&](ShooterTest& t, int n) { return set(t.make<Shooter_RandNWay>(), n, 2); }},
        {"RollingNWay", [&](ShooterTest& t, int n) { return set(t.make<Shooter_RollingNWay>(), n, 2, 2); }},
        {"Spiral mode 2", [&](ShooterTest& t, int n) { return set(spiral(t, 2), n, 3); }},
        {"Spiral mode 3", [&](ShooterTest& t, int n) { return set(spiral(t, 3), n, 3); }},
        {"Stop", [&](ShooterTest& t, int n) { return set(t.make<Shooter_Stop>(), n); }},
    };
    for (const Case& c : cases) {
        for (int interval : {1, 10}) {
            SCOPED_TRACE(std::string(c.recipe) + " every " + std::to_string(interval));
            // A new emitter for each interval, so that its counter starts at 0. Over 45 frames an
            // interval of 10 must fire on 0, 10, 20, 30 and 40, and an interval of 1 on all of
            // them.
            std::unique_ptr<Shooter> shooter = c.make(*this, interval);
            EXPECT_EQ(firingFrames(*shooter, 45), every(interval, 45));
        }
    }
}

// Intervals of 0 and -3 both behave like 1, so four calls fire on frames 0, 1, 2 and 3. Where a
// recipe has two frame counts, as with waving and overtaking, both get the bad value, since each
// could end up as a divisor.
TEST_F(ShooterTest, IntervalBelowOneFrameFiresEveryFrameInsteadOfDividingByZero) {
    for (int interval : {0, -3}) {
        SCOPED_TRACE(interval);
        auto nway = make<Shooter_NWay>();
        nway->interval = interval;
        EXPECT_EQ(firingFrames(*nway, 4), every(1, 4));
        auto pattern = make<Shooter_Pattern>();
        pattern->rowInterval = interval;
        pattern->bitmap = "#";
        EXPECT_EQ(firingFrames(*pattern, 4), every(1, 4));
        auto waving = make<Shooter_WavingNWay>();
        waving->interval = interval;
        waving->period = interval;
        EXPECT_EQ(firingFrames(*waving, 4), every(1, 4));
        auto overtaking = make<Shooter_Overtaking>();
        overtaking->waveInterval = interval;
        overtaking->interval = interval;
        EXPECT_EQ(firingFrames(*overtaking, 4), every(1, 4));
    }
}

// ---------------------------------------------------------------- fans

TEST_F(ShooterTest, FullRingFanFiresFiveBulletsOverFourDirections) {
    auto nway = make<Shooter_NWay>();
    nway->angle = 0.25f;
    nway->spread = 1.0f;
    nway->speed = 10;
    nway->count = 5;
    nway->bulletAngleSpeed = 0.001f;
    nway->bulletAccel = 0.05f;
    const std::vector<Shot> shots = volley(*nway);
    // Neighbours are 1 / (5 - 1) = 0.25 apart, and the outer two, -0.25 and 0.75, are the same
    // direction a whole turn apart. Quarters are exact in binary, so plain equality works here.
    EXPECT_EQ(headings(shots), (std::vector<float>{-0.25f, 0, 0.25f, 0.5f, 0.75f}));
    for (const Shot& s : shots) {
        EXPECT_EQ(s.kind, Bullet::kStraight);
        EXPECT_EQ(s.from, kAt);
        EXPECT_EQ(s.speed, 10);
        EXPECT_EQ(s.angleSpeed, 0.001f);
        EXPECT_EQ(s.accel, 0.05f);
        EXPECT_EQ(s.z, 99);
    }
}

TEST_F(ShooterTest, FanShareIsSinglePrecisionAndTheRestDouble) {
    // Seven bullets over 0.95 turns about 0.3: the single-precision share, widened and summed in
    // double, lands on other floats than the same sum done all in single precision.
    auto nway = make<Shooter_NWay>();
    nway->angle = 0.3f;
    nway->spread = 0.95f;
    nway->count = 7;
    const std::vector<float> got = headings(volley(*nway));
    ASSERT_EQ(got.size(), 7u);
    bool differsFromSingle = false;
    for (int i = 0; i < 7; ++i) {
        // Exact equality is the point: EXPECT_FLOAT_EQ allows a few units in the last place and
        // could accept the single-precision result as well.
        EXPECT_EQ(got[static_cast<std::size_t>(i)], fan(0.3f, 0.95f, i, 7)) << i;
        const float single = 0.3f + 0.95f * (static_cast<float>(i) / 6.0f - 0.5f);
        differsFromSingle = differsFromSingle || single != fan(0.3f, 0.95f, i, 7);
    }
    EXPECT_TRUE(differsFromSingle) << "the case no longer tells the two precisions apart";
}

// One bullet would make the divisor count - 1 zero, so these fans fall back to a single shot on
// the centre. That shot has depth 0, where a real fan has 99, and a count of 0 still fires it.
TEST_F(ShooterTest, FanOfFewerThanTwoIsOneBulletOnTheCentreAtTheDefaultDepth) {
    for (int count : {1, 0}) {
        SCOPED_TRACE(count);
        auto nway = make<Shooter_NWay>();
        nway->angle = 0.4f;
        nway->count = count;
        std::vector<Shot> shots = volley(*nway);
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_EQ(shots[0].heading, 0.4f);
        EXPECT_EQ(shots[0].z, 0);

        auto gap = make<Shooter_Gap>();
        gap->count = count;
        shots = volley(*gap);
        ASSERT_EQ(shots.size(), 1u);
        // The gap emitter draws a new angle on every call, so the heading is compared with the
        // field as the call left it.
        EXPECT_EQ(shots[0].heading, gap->angle);
        EXPECT_EQ(shots[0].z, 0);

        // Straight below the emitter, so the aim is 0.25.
        parkShip({kAt.x, kAt.y - 500});
        auto aimed = make<Shooter_AimingNWay>();
        aimed->count = count;
        shots = volley(*aimed);
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_FLOAT_EQ(shots[0].heading, 0.25f);
        EXPECT_EQ(shots[0].z, 0);
    }
}

TEST_F(ShooterTest, AimedShotsGoWhereTheShipIsAtThatMoment) {
    struct Case {
        eng::Vec2 ship;
        float heading;
    };
    // In order the ship is below, to the right, to the lower left and above. The last one is -0.25
    // and not 0.75, because an aim is not wrapped into 0 to 1.
    const Case cases[] = {
        {{kAt.x, 400}, 0.25f}, {{1100, kAt.y}, 0}, {{kAt.x - 300, kAt.y - 300}, 0.375f}, {{kAt.x, 2000}, -0.25f},
    };
    auto aiming = make<Shooter_Aiming>();
    aiming->speed = 10;
    for (const Case& c : cases) {
        parkShip(c.ship);
        // Each case expects a shot on the very next call, which relies on the default interval
        // firing every frame.
        const std::vector<Shot> shots = volley(*aiming);
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_FLOAT_EQ(shots[0].heading, c.heading);
        EXPECT_EQ(shots[0].speed, 10);
        EXPECT_EQ(shots[0].z, 99);
        EXPECT_EQ(shots[0].kind, Bullet::kStraight);
        EXPECT_FLOAT_EQ(aiming->getMyShipAngle(c.ship), c.heading);
    }
}

TEST_F(ShooterTest, AimedFanIsCentredOnTheShip) {
    parkShip({kAt.x - 300, kAt.y - 300});  // 0.375 turns from the emitter
    auto aimed = make<Shooter_AimingNWay>();
    aimed->spread = 0.25f;
    aimed->speed = 5;
    aimed->count = 9;
    const std::vector<Shot> shots = volley(*aimed);
    ASSERT_EQ(shots.size(), 9u);
    // Taken from the emitter's own function, so that the fan can be compared exactly and not only
    // within a tolerance.
    const float centre = aimed->getMyShipAngle(battle->getMyShipPosition());
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(shots[static_cast<std::size_t>(i)].heading, fan(centre, 0.25f, i, 9)) << i;
        EXPECT_EQ(shots[static_cast<std::size_t>(i)].angleSpeed, 0);
        EXPECT_EQ(shots[static_cast<std::size_t>(i)].accel, 0);
        EXPECT_EQ(shots[static_cast<std::size_t>(i)].z, 99);
    }
    // Bullet 4 of 9 has the share 4 / 8 = 0.5, which leaves no offset: the middle bullet of an odd
    // fan flies straight at the ship.
    EXPECT_FLOAT_EQ(shots[4].heading, 0.375f);
}

// ---------------------------------------------------------------- rings that turn

TEST_F(ShooterTest, BentRingCurvesAndTurnsOnAfterEachVolley) {
    auto bent = make<Shooter_Bent>();
    bent->angle = 0.8f;
    bent->angleStep = 0.15f;
    bent->speed = 10;
    bent->count = 4;
    bent->bulletAngleSpeed = -0.005f;
    bent->bulletAccel = 0.2f;
    std::vector<Shot> shots = volley(*bent);
    // A ring divides the turn by count, not by count - 1 as a fan does, so the first and last
    // bullet do not share a direction. Headings over 1, here up to 1.55, are left as they are;
    // only the emitter's own angle is wrapped.
    EXPECT_EQ(headings(shots), (std::vector<float>{0.8f, 0.25f + 0.8f, 0.5f + 0.8f, 0.75f + 0.8f}));
    for (const Shot& s : shots) {
        EXPECT_EQ(s.kind, Bullet::kCurving);
        EXPECT_EQ(s.angleSpeed, -0.005f);
        EXPECT_EQ(s.accel, 0.2f);
        EXPECT_EQ(s.z, 99);
    }
    EXPECT_FLOAT_EQ(bent->angle, 0.95f);
    volley(*bent);
    EXPECT_NEAR(bent->angle, 0.1f, 1e-6);  // past a whole turn it starts again from 0

    bent->angleStep = -0.3f;  // turning the other way stays within one turn too
    // From 0.1 the step of -0.3 leads to -0.2, which is brought back into the turn as 0.8.
    volley(*bent);
    EXPECT_NEAR(bent->angle, 0.8f, 1e-6);

    bent->count = 1;  // a ring of one is a single bullet on the ring's heading
    shots = volley(*bent);
    ASSERT_EQ(shots.size(), 1u);
    // Unlike a fan of one, a ring of one keeps the depth of 99.
    EXPECT_EQ(shots[0].z, 99);
}

TEST_F(ShooterTest, RollingFansAreSpacedRoundTheCircleAndTheWheelTurns) {
    auto rolling = make<Shooter_RollingNWay>();
    rolling->angle = 0.125f;
    rolling->spread = 0.1f;
    rolling->angleStep = 0.01f;
    rolling->speed = 8;
    rolling->count = 4;
    rolling->groups = 3;
    rolling->interval = 10;
    const std::vector<Shot> shots = volley(*rolling);
    ASSERT_EQ(shots.size(), 12u);
    for (int g = 0; g < 3; ++g) {
        // The three fans stand a third of a turn apart: their centres are 0.125, about 0.458 and
        // about 0.792. Bullets come fan by fan, which is why bullet j of fan g has the index g * 4
        // + j.
        const float centre = static_cast<float>(g) / 3.0f + 0.125f;
        for (int j = 0; j < 4; ++j) {
            const Shot& s = shots[static_cast<std::size_t>(g * 4 + j)];
            EXPECT_EQ(s.heading, fan(centre, 0.1f, j, 4)) << g << "/" << j;
            EXPECT_EQ(s.kind, Bullet::kCurving);
            EXPECT_EQ(s.speed, 8);
            EXPECT_EQ(s.z, 99);
        }
    }
    EXPECT_FLOAT_EQ(rolling->angle, 0.135f);
    // The first volley used frame 0, so these nine calls are frames 1 to 9 and stay silent. The
    // angle must not creep on during them.
    for (int f = 1; f < 10; ++f) EXPECT_TRUE(volley(*rolling).empty());  // the wheel turns only when it fires
    EXPECT_FLOAT_EQ(rolling->angle, 0.135f);
}

TEST_F(ShooterTest, SingleSpiralFiresEveryFrameAndWrapsAtAWholeTurn) {
    auto spiral = make<Shooter_Spiral>();
    spiral->mode = 1;
    spiral->angleStep = 0.03f;
    spiral->speed = 10;
    spiral->interval = 5;  // not used by a single spiral
    spiral->count = 4;
    float expected = 0;
    int wrappedAt = -1;
    for (int f = 0; f < 40; ++f) {
        const std::vector<Shot> shots = volley(*spiral);
        ASSERT_EQ(shots.size(), 1u) << f;
        EXPECT_EQ(shots[0].heading, expected) << f;
        EXPECT_EQ(shots[0].z, 0);
        EXPECT_GE(shots[0].heading, 0.0f);
        EXPECT_LT(shots[0].heading, 1.0f);
        // Follows the emitter's arithmetic in single precision step by step, because the headings
        // are compared exactly. Adding 0.03 gives 0.99 after 33 steps and 1.02 after 34, which
        // wraps to 0.02, so the first wrapped heading is that of frame 34.
        const float next = expected + 0.03f;
        if (next >= 1 && wrappedAt < 0) wrappedAt = f + 1;
        expected = next - std::floor(next);
    }
    EXPECT_EQ(wrappedAt, 34);  // a full turn in a little over 33 frames
}

TEST_F(ShooterTest, MultipleSpiralFiresRingsThatTurn) {
    auto spiral = make<Shooter_Spiral>();
    spiral->mode = 2;
    spiral->angle = 0.1f;
    spiral->angleStep = 0.05f;
    spiral->count = 4;
    spiral->interval = 3;
    std::vector<Shot> shots = volley(*spiral);
    EXPECT_EQ(headings(shots), (std::vector<float>{0.1f, 0.25f + 0.1f, 0.5f + 0.1f, 0.75f + 0.1f}));
    for (const Shot& s : shots) EXPECT_EQ(s.z, 99);
    // These two calls are the silent frames 1 and 2; the next one is frame 3 and fires. Its ring
    // stands at 0.1 + 0.05 = 0.15, since the angle advances once per volley. Turning every frame
    // would have reached 0.25.
    volley(*spiral);
    volley(*spiral);
    shots = volley(*spiral);
    ASSERT_EQ(shots.size(), 4u);
    EXPECT_FLOAT_EQ(shots[0].heading, 0.15f);
}

TEST_F(ShooterTest, TwoWaySpiralTurnsItsRingsOppositeWays) {
    auto spiral = make<Shooter_Spiral>();
    spiral->mode = 3;
    spiral->angleStep = 0.015f;
    spiral->angleStep2 = -0.01f;
    spiral->speed = 10;
    spiral->count = 3;
    spiral->interval = 5;
    std::vector<Shot> shots = volley(*spiral);
    // Both rings leave in the same call, bullets 0 to 2 from the first and 3 to 5 from the second.
    // On the first volley both start at 0, so bullets 1 and 4 are each a third of a turn round.
    ASSERT_EQ(shots.size(), 6u);
    for (const Shot& s : shots) EXPECT_EQ(s.z, 0);
    EXPECT_FLOAT_EQ(shots[1].heading, 1.0f / 3);
    EXPECT_FLOAT_EQ(shots[4].heading, 1.0f / 3);
    // Frames 1 to 4 are silent and only bring the counter to frame 5. Each ring then has made a
    // single step of its own: 0 + 0.015 and 0 - 0.01, the latter wrapped to 0.99.
    for (int f = 1; f < 5; ++f) volley(*spiral);
    shots = volley(*spiral);
    ASSERT_EQ(shots.size(), 6u);
    EXPECT_FLOAT_EQ(shots[0].heading, 0.015f);  // one way
    EXPECT_FLOAT_EQ(shots[3].heading, 0.99f);   // and the other, wrapped into the turn
}

TEST_F(ShooterTest, SpiralOfAnotherModeFiresNothing) {
    // Modes 1 to 3 are the ones that fire; a value just below, just above and a negative one must
    // leave the field empty for all ten calls.
    for (int mode : {0, 4, -1}) {
        auto spiral = make<Shooter_Spiral>();
        spiral->mode = mode;
        spiral->count = 3;
        EXPECT_TRUE(firingFrames(*spiral, 10).empty()) << mode;
    }
}

// ---------------------------------------------------------------- random headings

TEST_F(ShooterTest, GapOpeningIsRedrawnEveryFrameAndAlwaysFacesTheLowerQuarter) {
    auto gap = make<Shooter_Gap>();
    gap->spread = 0.95f;
    gap->speed = 8;
    gap->count = 20;
    gap->interval = 7;
    gap->bulletAngleSpeed = 0.002f;
    eng::Random::seed(99);
    std::vector<float> drawn;
    // One draw per frame, including frames that do not fire, turned into an angle from -0.125 to
    // -0.375. This sequence only stays in step if the gap's bullets take nothing from the
    // generator themselves.
    for (int f = 0; f < 400; ++f) drawn.push_back(static_cast<float>(-(0.125 + 0.25 * uniform())));

    eng::Random::seed(99);
    for (int f = 0; f < 400; ++f) {
        const std::vector<Shot> shots = volley(*gap);
        ASSERT_EQ(gap->angle, drawn[static_cast<std::size_t>(f)]) << f;  // fired or not
        if (f % 7 != 0) {
            ASSERT_TRUE(shots.empty()) << f;
            continue;
        }
        ASSERT_EQ(shots.size(), 20u) << f;
        for (int i = 0; i < 20; ++i)
            ASSERT_EQ(shots[static_cast<std::size_t>(i)].heading, fan(gap->angle, 0.95f, i, 20));
        EXPECT_EQ(shots[0].angleSpeed, 0.002f);
        // The opening lies between the last bullet and the first one a turn on.
        const float opening = (shots.back().heading + shots.front().heading + 1) / 2;
        // The fan reaches 0.475 to either side of its centre, so the opening lies opposite, at
        // angle + 0.5. A drawn angle of -0.25 puts it at 0.25, straight down. The small tolerance
        // allows for rounding in the sum.
        EXPECT_GE(opening, 0.125f - 1e-6f) << f;
        EXPECT_LE(opening, 0.375f + 1e-6f) << f;
    }
}

TEST_F(ShooterTest, RandomSprayDrawsEachHeadingWithinTheSpread) {
    auto spray = make<Shooter_RandNWay>();
    spray->angle = 0.25f;
    spray->spread = 0.2f;
    spray->speed = 8;
    spray->count = 2;
    spray->interval = 3;
    eng::Random::seed(5);
    std::vector<float> expected;
    // An interval of 3 over 30 frames gives 10 volleys of 2, hence 20 draws. Unlike the gap
    // emitter, the spray draws only when it fires, once for each bullet. Around 0.25 the headings
    // stay within 0.1 either way.
    for (int i = 0; i < 20; ++i) expected.push_back(static_cast<float>(0.25f + 0.2f * (uniform() - 0.5)));

    eng::Random::seed(5);
    std::vector<float> got;
    for (int f = 0; f < 30; ++f)
        for (const Shot& s : volley(*spray)) {
            got.push_back(s.heading);
            EXPECT_GE(s.heading, 0.15f);
            EXPECT_LT(s.heading, 0.35f);
            EXPECT_EQ(s.speed, 8);
            EXPECT_EQ(s.z, 99);
        }
    EXPECT_EQ(got, expected);
}

// ---------------------------------------------------------------- shots that ignore the emitter's place

TEST_F(ShooterTest, RainAndMinesFallAnywhereWhateverTheEmitterPosition) {
    struct Case {
        const char* recipe;
        int kind;
        unsigned rangeY, baseY;
        float heading, speed;
    };
    // Rain starts in the band from y = 1354 to 1957 and flies straight down at the emitter's
    // speed. Mines lie between y = 150 and 2107 and stand still.
    const Case cases[] = {{"rain", Bullet::kRain, 604, 1354, 0.25f, 5}, {"mines", Bullet::kMine, 1958, 150, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recipe);
        eng::Random::seed(11);
        std::vector<eng::Vec2> expected;
        for (int i = 0; i < 5; ++i) {
            // The order of draws is part of the check: x, then y, then one more for the colour.
            // Here x runs from 25 to 1216. Leaving out the third draw would shift every bullet
            // after the first.
            const float x = static_cast<float>(eng::Random::random32() % 1192 + 25);
            const float y = static_cast<float>(eng::Random::random32() % c.rangeY + c.baseY);
            expected.push_back({x, y});
            eng::Random::random32();  // the bullet's colour
        }
        std::unique_ptr<Shooter> shooter;
        if (c.kind == Bullet::kRain) {
            // A position far outside the field, so that any use of it would show in where the
            // shots appear.
            auto rain = make<Shooter_Rain>({-5000, -5000});
            rain->speed = 5;
            shooter = std::move(rain);
        } else {
            auto mines = make<Shooter_Stop>({-5000, -5000});
            mines->speed = 7;  // set back to 0 before every mine
            shooter = std::move(mines);
        }
        eng::Random::seed(11);
        for (const eng::Vec2& at : expected) {
            const std::vector<Shot> shots = volley(*shooter);
            ASSERT_EQ(shots.size(), 1u);
            EXPECT_EQ(shots[0].from, at);
            EXPECT_EQ(shots[0].kind, c.kind);
            EXPECT_EQ(shots[0].heading, c.heading);
            EXPECT_EQ(shots[0].speed, c.speed);
            EXPECT_EQ(shots[0].z, 99);
        }
    }
}

TEST_F(ShooterTest, GuidedShotsAppearNearTheShipOrAnywhere) {
    // The fractions make the rounding visible: the sum of ship position and offset is cut to whole
    // pixels.
    parkShip({300.5f, 700.75f});
    eng::Random::seed(21);
    std::vector<eng::Vec2> near;
    for (int i = 0; i < 5; ++i) {
        const int dx = eng::Random::randomInt(-400, 400);
        const int dy = eng::Random::randomInt(-400, 400);
        // The cast to int cuts towards zero. With dx = 10 the sum 310.5 becomes 310, and with dx =
        // -400 the sum -99.5 becomes -99, not -100. In this mode only two numbers are drawn for a
        // shot, with none for a colour.
        near.push_back({static_cast<float>(static_cast<int>(300.5f + static_cast<float>(dx))),
                        static_cast<float>(static_cast<int>(700.75f + static_cast<float>(dy)))});
    }
    auto guided = make<Shooter_Guided>({900, 1800});
    guided->mode = 1;
    guided->speed = 2;
    eng::Random::seed(21);
    for (const eng::Vec2& at : near) {
        const std::vector<Shot> shots = volley(*guided);
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_EQ(shots[0].from, at);
        EXPECT_EQ(shots[0].kind, Bullet::kHoming);
        EXPECT_EQ(shots[0].speed, 1.5f);
        // The speed of 2 set above is overwritten with 1.5 in the emitter itself, so the change
        // outlasts the shot.
        EXPECT_EQ(guided->speed, 1.5f);
        // aimed from the emitter, not from where the bullet appears
        EXPECT_EQ(shots[0].heading, guided->getMyShipAngle({300.5f, 700.75f}));
        EXPECT_EQ(shots[0].z, 99);
    }

    eng::Random::seed(22);
    std::vector<eng::Vec2> anywhere;
    for (int i = 0; i < 5; ++i) {
        const float x = static_cast<float>(eng::Random::random32() % 1192 + 25);
        const float y = static_cast<float>(eng::Random::random32() % 1958 + 150);
        anywhere.push_back({x, y});
        eng::Random::random32();  // the bullet's colour
    }
    // The same emitter carries on in the other mode, where the place comes from the whole field
    // and a colour is drawn too. Seeding again makes the sequence independent of what the first
    // mode used up.
    guided->mode = 0;
    eng::Random::seed(22);
    for (const eng::Vec2& at : anywhere) {
        const std::vector<Shot> shots = volley(*guided);
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_EQ(shots[0].from, at);
    }
}

// ---------------------------------------------------------------- waves, swings and pictures

TEST_F(ShooterTest, OvertakingWavesFireEveryFourFramesThenPauseUntilTheCycleEnds) {
    parkShip({kAt.x, 400});
    auto overtaking = make<Shooter_Overtaking>();
    overtaking->spread = 0.2f;
    overtaking->speed = 7;
    overtaking->speedStep = 0.5f;
    overtaking->angleStep = 0.003f;
    overtaking->count = 7;
    overtaking->interval = 240;
    overtaking->waves = 10;
    overtaking->waveInterval = 4;

    std::vector<int> fired;
    for (int f = 0; f < 480; ++f) {
        // The ship moves right after the first shot. The remaining waves of this cycle must still
        // aim at 0.25, and only the cycle that starts at frame 240 aims at 0, to the right.
        if (f == 1) parkShip({1100, kAt.y});  // the cycle keeps the aim it took at its start
        const std::vector<Shot> shots = volley(*overtaking);
        if (shots.empty()) continue;
        fired.push_back(f);
        // Ten waves four frames apart fill frames 0 to 36 of each cycle of 240, and the rest is
        // silent. Each wave is 0.003 turns further on and 0.5 faster than the one before, so wave
        // 9 flies at 7 + 4.5 = 11.5 and can catch up with the earlier ones.
        const int wave = (f % 240) / 4;
        const float aim = f < 240 ? 0.25f : 0.0f;
        ASSERT_EQ(shots.size(), 7u);
        const float centre = aim + static_cast<float>(wave) * 0.003f;
        for (int i = 0; i < 7; ++i) {
            EXPECT_FLOAT_EQ(shots[static_cast<std::size_t>(i)].heading, fan(centre, 0.2f, i, 7)) << f << "/" << i;
            EXPECT_FLOAT_EQ(shots[static_cast<std::size_t>(i)].speed, 7 + static_cast<float>(wave) * 0.5f);
            EXPECT_EQ(shots[static_cast<std::size_t>(i)].z, 99);
        }
    }
    // Ten firing frames per cycle, 0 to 36 and then 240 to 276.
    std::vector<int> expected = every(4, 40);
    for (int f : every(4, 40)) expected.push_back(240 + f);
    EXPECT_EQ(fired, expected);
}

TEST_F(ShooterTest, WavingFanSwingsAboutItsCentreAndRepeatsEveryPeriod) {
    auto waving = make<Shooter_WavingNWay>();
    waving->angle = 0.25f;
    waving->spread = 0.95f;
    waving->amplitude = 0.05f;
    waving->speed = 8;
    waving->count = 6;
    waving->interval = 5;
    waving->period = 120;
    std::vector<std::vector<float>> cycle;
    for (int f = 0; f < 240; ++f) {
        const std::vector<Shot> shots = volley(*waving);
        if (f % 5 != 0) {
            ASSERT_TRUE(shots.empty()) << f;
            continue;
        }
        ASSERT_EQ(shots.size(), 6u) << f;
        // The sine is taken of the phase within the period, not of the running frame number, so
        // rounding cannot build up and the second period repeats the first bit for bit.
        const int phase = f % 120;
        const float centre =
            0.25f + 0.05f * std::sin(static_cast<float>(2 * 3.14159265358979323846 * phase / 120));
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(shots[static_cast<std::size_t>(i)].heading, fan(centre, 0.95f, i, 6)) << f << "/" << i;
            EXPECT_EQ(shots[static_cast<std::size_t>(i)].kind, Bullet::kCurving);
            EXPECT_EQ(shots[static_cast<std::size_t>(i)].z, 99);
        }
        // The first period is recorded, one entry for every fifth frame and so 24 in all, and the
        // second is compared with it by the index phase / 5.
        if (f < 120)
            cycle.push_back(headings(shots));
        else
            EXPECT_EQ(headings(shots), cycle[static_cast<std::size_t>(phase / 5)]) << f;
    }
    // The swing reaches its widest a quarter of the way round.
    EXPECT_NEAR((cycle[6].front() + cycle[6].back()) / 2, 0.30f, 1e-6);
}

TEST_F(ShooterTest, PictureFiresBottomRowFirstUnmirroredAndRepeats) {
    // Adjacent literals join into one string of 9 characters with no line breaks; width alone
    // tells where a row ends.
    static constexpr const char* kPicture =
        "#  "
        "   "
        " ##";
    auto pattern = make<Shooter_Pattern>();
    pattern->angle = 0.25f;
    pattern->spread = 0.2f;
    pattern->speed = 8;
    pattern->rowInterval = 3;
    pattern->width = 3;
    pattern->rows = 3;
    pattern->bitmap = kPicture;
    // Columns run from angle + spread / 2 on the left to angle - spread / 2 on the right. Around
    // straight down a larger heading points further left, so the picture appears the right way
    // round on screen.
    const float left = 0.35f, middle = 0.25f, right = 0.15f;  // the leftmost column turns furthest to the lower left

    std::vector<std::vector<float>> byFrame;
    for (int f = 0; f < 18; ++f) byFrame.push_back(headings(volley(*pattern)));
    // Rows are 3 frames apart: the bottom one on frame 0, the blank one on frame 3, which fires
    // nothing but still takes its time, and the top one on frame 6. After 3 x 3 = 9 frames the
    // picture starts again.
    const std::vector<std::vector<float>> once = {
        {middle, right}, {}, {}, {}, {}, {}, {left}, {}, {},  // bottom row, the blank middle row, the top row
    };
    for (int f = 0; f < 18; ++f) {
        const auto& want = once[static_cast<std::size_t>(f % 9)];
        ASSERT_EQ(byFrame[static_cast<std::size_t>(f)].size(), want.size()) << f;
        for (std::size_t i = 0; i < want.size(); ++i)
            EXPECT_FLOAT_EQ(byFrame[static_cast<std::size_t>(f)][i], want[i]) << f;
    }
}

TEST_F(ShooterTest, MazeSizedPictureRepeatsEveryRowsTimesRowIntervalFrames) {
    const std::string maze(36 * 21, '#');
    auto pattern = make<Shooter_Pattern>();
    pattern->angle = 0.25f;
    pattern->spread = 0.2f;
    pattern->speed = 6;
    pattern->rowInterval = 7;
    pattern->width = 36;
    pattern->rows = 21;
    pattern->bitmap = maze;
    std::vector<int> fired;
    for (int f = 0; f < 300; ++f) {
        const std::size_t n = volley(*pattern).size();
        if (n == 0) continue;
        EXPECT_EQ(n, 36u) << f;
        fired.push_back(f);
    }
    // One pass takes 21 rows x 7 frames = 147 frames. As that is a multiple of 7, the rhythm runs
    // on across the repeat without a gap or a double row.
    EXPECT_EQ(fired, every(7, 300));
    // The counter is wrapped at the end of each pass, so after 300 calls it stands at 300 - 2 x
    // 147 = 6.
    EXPECT_EQ(pattern->counter, 300 % 147);
}

TEST_F(ShooterTest, ShortPictureFiresWhatItHasAndReadsNoFurther) {
    auto pattern = make<Shooter_Pattern>();
    pattern->width = 4;
    pattern->rows = 2;
    pattern->bitmap = "##";  // one row and a half short: the bottom row is blank, the top has two
    std::vector<std::size_t> counts;
    // The first call reads the bottom row, cells 4 to 7, which all lie past the end of the
    // two-character string and count as blank. The second reads the top row, cells 0 to 3, and
    // finds the two marks.
    for (int f = 0; f < 2; ++f) counts.push_back(volley(*pattern).size());
    EXPECT_EQ(counts, (std::vector<std::size_t>{0, 2}));
}

TEST_F(ShooterTest, FanOfOneIsTheCentreHeadingForTheRecipesThatDivideByCountLessOne) {
    parkShip({kAt.x, 400});  // straight below: 0.25
    struct Case {
        const char* recipe;
        std::function<std::unique_ptr<Shooter>(ShooterTest&)> make;
        float centre;
    };
    // Every recipe has a nonzero spread, so a wrong share for the only bullet would push it off
    // the centre. The waving fan is on its first frame, where the sine is 0, so its amplitude adds
    // nothing; the overtaking one takes its centre from the ship below.
    const Case cases[] = {
        {"WavingNWay",
         [](ShooterTest& t) {
             auto s = t.make<Shooter_WavingNWay>();
             s->angle = 0.3f, s->spread = 0.5f, s->amplitude = 0.1f, s->count = 1, s->period = 120;
             return std::unique_ptr<Shooter>(std::move(s));
         },
         0.3f},
        {"RollingNWay",
         [](ShooterTest& t) {
             auto s = t.make<Shooter_RollingNWay>();
             s->angle = 0.3f, s->spread = 0.5f, s->count = 1, s->groups = 1;
             return std::unique_ptr<Shooter>(std::move(s));
         },
         0.3f},
        {"Overtaking",
         [](ShooterTest& t) {
             auto s = t.make<Shooter_Overtaking>();
             s->spread = 0.5f, s->count = 1, s->waves = 1, s->interval = 10;
             return std::unique_ptr<Shooter>(std::move(s));
         },
         0.25f},
        {"Pattern",
         [](ShooterTest& t) {
             auto s = t.make<Shooter_Pattern>();
             s->angle = 0.3f, s->spread = 0.5f, s->width = 1, s->rows = 1, s->bitmap = "#";
             return std::unique_ptr<Shooter>(std::move(s));
         },
         0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recipe);
        std::unique_ptr<Shooter> shooter = c.make(*this);
        const std::vector<Shot> shots = volley(*shooter);
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_FLOAT_EQ(shots[0].heading, c.centre);
        // These recipes keep the depth of 99 even for one bullet, whereas the plain, gap and aimed
        // fans drop to 0.
        EXPECT_EQ(shots[0].z, 99);
    }
}

// ---------------------------------------------------------------- the battle's list

TEST_F(ShooterTest, BulletsOfAVolleyJoinTheFieldAndSwellInLikeAnyOther) {
    auto nway = make<Shooter_NWay>();
    nway->count = 3;
    nway->speed = 4;
    volley(*nway);
    ASSERT_EQ(battle->field.bullets.size(), 3u);
    // A new bullet stays where it was fired for 59 steps and moves on the 60th, so the checks
    // before and after that one step fix the length of the swelling.
    stepBullets(59);
    for (auto& b : battle->field.bullets) EXPECT_EQ(b->getPosition(), kAt);
    stepBullets();
    for (auto& b : battle->field.bullets) EXPECT_NE(b->getPosition(), kAt);
}

TEST_F(ShooterTest, EmitterWithoutABattleFiresNothing) {
    // Built directly and not through make, which leaves the emitter without a battle. The counter
    // staying at 0 shows that such a call does not count as a frame either.
    auto nway = std::make_unique<Shooter_NWay>();
    nway->count = 3;
    nway->shootBullet();
    EXPECT_TRUE(battle->field.bullets.empty());
    EXPECT_EQ(nway->counter, 0);
}

class ShooterStopTest : public ShooterTest {
protected:
    Shooter* list(std::unique_ptr<Shooter> shooter) {
        // The field takes ownership. The raw pointer is kept to recognise the emitter and may
        // outlive it.
        Shooter* raw = shooter.get();
        battle->field.shooters.push_back(std::move(shooter));
        return raw;
    }
    bool listed(const Shooter* shooter) const {
        // Only addresses are compared, so this also works for an emitter that has been deleted.
        for (auto& s : battle->field.shooters)
            if (s.get() == shooter) return true;
        return false;
    }
};

TEST_F(ShooterStopTest, EmitterLeavesTheListAfterItsSecondsAndTheRestKeepTheirOrder) {
    Shooter* a = list(make<Shooter_NWay>());
    Shooter* b = list(make<Shooter_Aiming>());
    Shooter* c = list(make<Shooter_Rain>());
    // The stops are ordered against the order of the list and fall due the other way round: a
    // after 2.5 s, which is 150 frames, and b after 3 s, which is 180. Checking one frame before
    // and on each of them pins the timing.
    battle->ShooterStop(b, 3.0f);
    battle->ShooterStop(a, 2.5f);
    stepFrames(149);
    EXPECT_TRUE(listed(a));
    stepFrames(1);
    EXPECT_FALSE(listed(a));
    stepFrames(29);
    EXPECT_TRUE(listed(b));
    stepFrames(1);
    ASSERT_EQ(battle->field.shooters.size(), 1u);
    EXPECT_EQ(battle->field.shooters[0].get(), c);
}

TEST_F(ShooterStopTest, StoppingAnEmitterThatIsGoneChangesNothing) {
    Shooter* a = list(make<Shooter_NWay>());
    Shooter* b = list(make<Shooter_NWay>());
    battle->ShooterStop(a, 1.0f);
    battle->ShooterStop(a, 2.0f);  // a second stop for the same emitter
    stepFrames(60);
    EXPECT_FALSE(listed(a));
    // The second stop comes due at 120 frames and finds its emitter gone. It must not take b
    // instead, which has moved up to the first place.
    stepFrames(60);
    ASSERT_EQ(battle->field.shooters.size(), 1u);
    EXPECT_EQ(battle->field.shooters[0].get(), b);

    battle->ShooterStop(a, 0.5f);  // long gone: nothing is arranged
    battle->ShooterStop(nullptr, 0.5f);
    stepFrames(60);
    EXPECT_TRUE(listed(b));
}

TEST_F(ShooterStopTest, StopLeavesANewerEmitterInTheRetiredOnesPlaceAlone) {
    Shooter* old = list(make<Shooter_NWay>());
    battle->ShooterStop(old, 1.0f);
    // The list lets the old emitter go early and a newer one is made in the very same memory.
    auto& slot = battle->field.shooters[0];
    // release gives up ownership without freeing, and the explicit destructor call ends the old
    // emitter while its memory stays allocated. The new object is built in that memory and handed
    // back to the same slot, which later deletes it as usual.
    auto* memory = static_cast<Shooter_NWay*>(slot.release());
    memory->~Shooter_NWay();
    auto* newer = new (memory) Shooter_NWay();
    slot.reset(newer);
    EXPECT_NE(newer->serial(), 0u);
    stepFrames(90);
    // The pending stop came due after 60 frames. Old and new share one address, so an emitter
    // cannot be told apart by its pointer alone; the newer one must stay.
    EXPECT_TRUE(listed(newer));
}

TEST_F(ShooterStopTest, StopThatComesDueAfterTheBattleEndedDoesNothing) {
    Shooter* a = list(make<Shooter_NWay>());
    battle->ShooterStop(a, 1.0f);
    // Set while the stop is still pending, so that it comes due in a battle that is over and has
    // to leave the list as it is.
    battle->run.isOver = true;
    stepFrames(90);
    EXPECT_TRUE(listed(a));
}

TEST_F(ShooterStopTest, StopPendingWhenTheBattleIsGoneDoesNothing) {
    Shooter* a = list(make<Shooter_NWay>());
    battle->ShooterStop(a, 1.0f);
    eng::Director::instance().reset();  // the battle and its list go with the scene
    // The scene owned the battle, so the fixture's pointer would dangle from here on.
    battle = nullptr;
    // Nothing is left to check with EXPECT: the test passes if the due time of 60 frames goes by
    // without the stop reaching into the destroyed battle.
    stepFrames(90);
}

}  // namespace
