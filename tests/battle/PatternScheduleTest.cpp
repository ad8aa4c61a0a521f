/*
 * Starts enemy bullet patterns by number in a battle that has been built but not begun, then
 * checks which emitters land on the field, where they stand, how they are set and when they go.
 * Direct starts go through ChangeShoot, while preChangeShoot and BossChangeShoot draw a number
 * first and may put up a warning sign before the start. Results are read from three places: the
 * battle's emitter list, its caution sprites and the recorded pattern-started events. Time moves
 * only by stepped frames, 60 to the second. Those three places are shared by all loop passes of a
 * test, so a loop clears what the next pass would otherwise count.
 */
#include "battle/enemies/PatternSchedule.h"

#include "app/GameEvents.h"
#include "battle/GameScene.h"
#include "battle/enemies/PatternPictures.h"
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
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "save/SaveDatabase.h"
#include "support/Battles.h"
#include "support/TestWorld.h"

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr float kW = 1242;
constexpr float kH = 2208;
// The middle of the 1242 by 2208 field, (621, 1104).
const eng::Vec2 kCentre(kW / 2, kH / 2);
// An arbitrary spot away from the centre, so an emitter found here must have taken the position
// handed to ChangeShoot.
const eng::Vec2 kPlace(500, 1800);
constexpr int kSignFrames = 132;  // a warning sign's 2.2 s
constexpr int kLeadFrames = 120;  // a picked pattern starts 2 s after its sign appears

// A battle that has been built but never starts: no clock, no pattern timer and no roaming
// emitter, so only what a test starts is on the field. Its emitters are not asked to fire.
class PatternScheduleTest : public test::TestWorld {
protected:
    // The save defaults are written before the battle is entered, and the events are cleared last,
    // so nothing recorded while the battle was being built shows up in started(). A failed ASSERT
    // here makes the test framework skip the test body, which is why the tests use battle without
    // a null check.
    void SetUp() override {
        TestWorld::SetUp();
        ASSERT_TRUE(SaveDatabase::createDefaults());
        battle = test::enterBattle();
        ASSERT_NE(battle, nullptr);
        test::holdBeforeStart(*battle);
        GameEvents::clear();
    }

    // Finds the warning signs by their texture, looking at the battle's direct children only. The
    // result keeps child order, and callers depend on it: the table test pairs sign i with emitter
    // i, and others take the last entry as the newest sign. It is a separate list, so signs may be
    // removed while walking it.
    std::vector<eng::Sprite*> signs() const {
        std::vector<eng::Sprite*> found;
        for (eng::Node* child : battle->getChildren()) {
            auto* sprite = dynamic_cast<eng::Sprite*>(child);
            if (sprite && sprite->getTexture() &&
                sprite->getTexture()->getKey().find("caution.png") != std::string::npos)
                found.push_back(sprite);
        }
        return found;
    }

    // The numbers of the patterns started so far, in order.
    static std::vector<int> started() {
        std::vector<int> numbers;
        for (const GameEvent& event : GameEvents::events())
            if (event.name == GameEvents::kPatternStarted) numbers.push_back(event.detail.value_or(-1));
        return numbers;
    }

    GameScene* battle = nullptr;
};

// Each value is cast to double because %g needs one, which lets int, float and mode fields share
// one format. %g keeps six significant digits and drops trailing zeros, so a float 0.05 reads as
// "0.05" and a count of 7 as "7". The expected strings are written in that form. Text beyond 255
// characters would be cut off.
std::string formatted(const char* format, auto... values) {
    char text[256];
    std::snprintf(text, sizeof text, format, static_cast<double>(values)...);
    return text;
}

// An emitter as one line: its recipe and the fields the pattern sets.
std::string describe(const Shooter* s) {
    if (auto* x = dynamic_cast<const Shooter_Aiming*>(s))
        return formatted("Aiming speed=%g interval=%g", x->speed, x->interval);
    if (auto* x = dynamic_cast<const Shooter_AimingNWay*>(s))
        return formatted("AimingNWay spread=%g speed=%g count=%g interval=%g", x->spread, x->speed, x->count,
                         x->interval);
    if (auto* x = dynamic_cast<const Shooter_Bent*>(s))
        return formatted("Bent angle=%g angleStep=%g speed=%g count=%g interval=%g turn=%g accel=%g", x->angle,
                         x->angleStep, x->speed, x->count, x->interval, x->bulletAngleSpeed, x->bulletAccel);
    if (auto* x = dynamic_cast<const Shooter_Gap*>(s))
        return formatted("Gap spread=%g speed=%g count=%g interval=%g turn=%g accel=%g", x->spread, x->speed, x->count,
                         x->interval, x->bulletAngleSpeed, x->bulletAccel);
    if (auto* x = dynamic_cast<const Shooter_Guided*>(s))
        return formatted("Guided mode=%g speed=%g interval=%g", x->mode, x->speed, x->interval);
    if (auto* x = dynamic_cast<const Shooter_NWay*>(s))
        return formatted("NWay angle=%g spread=%g speed=%g count=%g interval=%g turn=%g accel=%g", x->angle, x->spread,
                         x->speed, x->count, x->interval, x->bulletAngleSpeed, x->bulletAccel);
    if (auto* x = dynamic_cast<const Shooter_Overtaking*>(s))
        return formatted("Overtaking spread=%g speed=%g speedStep=%g angleStep=%g count=%g interval=%g waves=%g "
                         "waveInterval=%g",
                         x->spread, x->speed, x->speedStep, x->angleStep, x->count, x->interval, x->waves,
                         x->waveInterval);
    // The bitmap, width and row count are left out because the picture is drawn at random.
    // PictureVolleysFireOneOfTheTablesPictures checks them instead.
    if (auto* x = dynamic_cast<const Shooter_Pattern*>(s))
        return formatted("Pattern angle=%g spread=%g speed=%g rowInterval=%g", x->angle, x->spread, x->speed,
                         x->rowInterval);
    if (auto* x = dynamic_cast<const Shooter_Rain*>(s))
        return formatted("Rain speed=%g interval=%g", x->speed, x->interval);
    if (auto* x = dynamic_cast<const Shooter_RandNWay*>(s))
        return formatted("RandNWay angle=%g spread=%g speed=%g count=%g interval=%g", x->angle, x->spread, x->speed,
                         x->count, x->interval);
    if (auto* x = dynamic_cast<const Shooter_RollingNWay*>(s))
        return formatted("RollingNWay angle=%g spread=%g angleStep=%g speed=%g count=%g groups=%g interval=%g",
                         x->angle, x->spread, x->angleStep, x->speed, x->count, x->groups, x->interval);
    if (auto* x = dynamic_cast<const Shooter_Spiral*>(s))
        return formatted("Spiral mode=%g angle=%g angle2=%g angleStep=%g angleStep2=%g speed=%g count=%g interval=%g",
                         x->mode, x->angle, x->angle2, x->angleStep, x->angleStep2, x->speed, x->count, x->interval);
    if (auto* x = dynamic_cast<const Shooter_Stop*>(s))
        return formatted("Stop speed=%g interval=%g", x->speed, x->interval);
    if (auto* x = dynamic_cast<const Shooter_WavingNWay*>(s))
        return formatted("WavingNWay angle=%g spread=%g amplitude=%g speed=%g count=%g interval=%g period=%g", x->angle,
                         x->spread, x->amplitude, x->speed, x->count, x->interval, x->period);
    return "unknown";
}

// Where an emitter of the table is expected.
struct At {
    enum Kind { Exactly, Anywhere, SignAnywhere } kind = Exactly;
    eng::Vec2 point{};
};
At exactly(eng::Vec2 p) { return {At::Exactly, p}; }
const At kAnywhere{At::Anywhere, {}};
const At kSignAnywhere{At::SignAnywhere, {}};
// Offsets are added to (621, 1104), with y growing upwards as in the sign positions:
// fromCentre(-300, 400) is (321, 1504).
At fromCentre(float dx, float dy) { return exactly(kCentre + eng::Vec2(dx, dy)); }

// One emitter a pattern should put down: its place and the exact line describe() must give for it.
struct Expected {
    At at;
    std::string emitter;
};

// One row of the table. The emitters are listed in the order the pattern creates them, since they
// are compared index by index with the field's list and with the signs.
struct PatternCase {
    int pattern;
    bool signs;      // the emitters come when the pattern's own signs are over
    double seconds;  // how long each emitter fires
    std::vector<Expected> emitters;
};

// ---------------------------------------------------------------- the table

// Tier 5 (stages 100 … 119) with a bare ship: counts that grow with the tier are past their
// tier-0 values (L / 5 + 6 = 7, L / 2 + 10 = 12, L / 3 + 20 = 21, L / 7 + 3 = 3, L / 2 + 9 = 11,
// 10 − L = 5, L / 2 + 70 = 72, L + 80 = 85), and the homing interval is 25 − 5 = 20.
TEST_F(PatternScheduleTest, EveryPatternPutsDownItsEmittersAndRetiresThemOnTime) {
    const At place = exactly(kPlace);
    // These two recipes are shared by several rows. The count of 11 in aimingNWay is the tier 5
    // value, so it holds only while the loop below keeps stageTier at 5.
    const std::string nway5 = "NWay angle=0.25 spread=1 speed=10 count=5 interval=5 turn=0 accel=0";
    const std::string aimingNWay = "AimingNWay spread=0.25 speed=5 count=11 interval=30";
    // Pattern 203 has no row because its count is drawn at random; it has a test of its own. Rows
    // that expect kAnywhere or a point measured from the centre also show that those patterns
    // ignore the position passed to ChangeShoot.
    const std::vector<PatternCase> cases = {
        {0, false, 3, {{kAnywhere, "Guided mode=0 speed=2 interval=20"}}},
        {1, false, 5, {{place, "Aiming speed=10 interval=10"}}},
        {2, false, 3,
         {{place, "WavingNWay angle=0.25 spread=0.95 amplitude=0.075 speed=8 count=7 interval=5 period=120"}}},
        {3, false, 3, {{place, "Pattern angle=0.25 spread=0.15 speed=8 rowInterval=6"}}},
        {4, false, 3,
         {{place, "Overtaking spread=0.2 speed=7 speedStep=0.5 angleStep=0.003 count=7 interval=240 "
                  "waves=12 waveInterval=4"}}},
        {5, false, 3, {{place, "NWay angle=0.25 spread=1 speed=10 count=21 interval=10 turn=0.001 accel=0"}}},
        {6, false, 3,
         {{place, "Spiral mode=1 angle=0 angle2=0 angleStep=0.03 angleStep2=-0.02 speed=10 count=4 interval=5"}}},
        {7, false, 3,
         {{place, "RollingNWay angle=0.125 spread=0.1 angleStep=0.01 speed=8 count=4 groups=3 interval=10"}}},
        {8, false, 3, {{place, aimingNWay}}},
        {9, false, 3, {{place, "Bent angle=0 angleStep=0.05 speed=10 count=1 interval=5 turn=-0.005 accel=0.2"}}},
        {10, false, 4, {{place, "Rain speed=5 interval=5"}}},
        {11, false, 3, {{place, "Gap spread=0.95 speed=8 count=72 interval=50 turn=0 accel=0"}}},
        {12, false, 3, {{place, "RandNWay angle=0.25 spread=0.2 speed=8 count=2 interval=3"}}},
        {13, false, 2.5,
         {{place, "Spiral mode=3 angle=0 angle2=0 angleStep=0.015 angleStep2=-0.01 speed=10 count=3 interval=5"},
          {place, "Bent angle=0 angleStep=0.02 speed=10 count=7 interval=10 turn=-0.0005 accel=0.02"}}},
        {14, false, 3, {{place, "Pattern angle=0.25 spread=0.2 speed=6 rowInterval=7"}}},
        {15, true, 4, {{kSignAnywhere, nway5}, {kSignAnywhere, nway5}, {kSignAnywhere, nway5}}},
        {100, false, 3, {{kAnywhere, "Guided mode=0 speed=2 interval=10"}}},
        {101, false, 3, {{kAnywhere, "Guided mode=0 speed=2 interval=7"}}},
        {102, false, 3, {{kAnywhere, "Guided mode=0 speed=2 interval=3"}}},
        {103, false, 3, {{kAnywhere, "Guided mode=0 speed=2 interval=1"}}},
        {200, false, 4, {{place, "Rain speed=5 interval=2"}}},
        {201, true, 5,
         {{fromCentre(-300, 400), "Aiming speed=10 interval=7"}, {fromCentre(300, 400), "Aiming speed=10 interval=7"}}},
        {202, false, 4, {{kAnywhere, "Stop speed=0 interval=3"}}},
        {204, true, 3, {{fromCentre(-400, 500), aimingNWay}, {fromCentre(400, 500), aimingNWay}}},
        {205, false, 5,
         {{fromCentre(-300, 400), "Aiming speed=10 interval=7"},
          {fromCentre(300, 400), "Aiming speed=10 interval=7"},
          {fromCentre(-300, -400), "Aiming speed=10 interval=7"},
          {fromCentre(300, -400), "Aiming speed=10 interval=7"}}},
        {206, false, 4, {{place, "Rain speed=5 interval=3"}}},
        {207, false, 5, {{kAnywhere, "Stop speed=0 interval=2"}}},
        {208, false, 4, {{place, "Rain speed=13 interval=2"}}},
        {209, false, 3,
         {{fromCentre(-300, 400), aimingNWay},
          {fromCentre(-300, -400), aimingNWay},
          {fromCentre(300, 400), aimingNWay},
          {fromCentre(300, -400), aimingNWay}}},
        {210, false, 3,
         {{fromCentre(0, 500), "NWay angle=0.25 spread=1 speed=5 count=15 interval=10 turn=0.001 accel=0"},
          {fromCentre(0, -500), "NWay angle=0.25 spread=1 speed=5 count=15 interval=10 turn=0.001 accel=0"}}},
        {211, false, 3,
         {{fromCentre(0, 500),
           "Spiral mode=1 angle=0 angle2=0 angleStep=0.03 angleStep2=-0.02 speed=6 count=2 interval=5"},
          {fromCentre(0, -500),
           "Spiral mode=1 angle=0 angle2=0 angleStep=0.03 angleStep2=-0.02 speed=6 count=2 interval=5"}}},
        {212, false, 3,
         {{fromCentre(0, 500),
           "RollingNWay angle=0.125 spread=0.1 angleStep=0.01 speed=6 count=3 groups=3 interval=10"},
          {fromCentre(0, -500),
           "RollingNWay angle=0.125 spread=0.1 angleStep=0.01 speed=6 count=3 groups=3 interval=10"}}},
        {213, true, 3,
         {{fromCentre(-300, 400), "Gap spread=0.95 speed=8 count=85 interval=50 turn=0 accel=0"},
          {fromCentre(300, 400), "Gap spread=0.95 speed=8 count=85 interval=50 turn=0 accel=0"}}},
    };

    for (const PatternCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "pattern " << c.pattern);
        // Without this a failed earlier row could leave emitters behind and make the following
        // rows fail too.
        battle->field.shooters.clear();
        battle->setUp.stageTier = 5;
        GameEvents::clear();
        battle->ChangeShoot(c.pattern, kPlace);
        // The event is recorded inside ChangeShoot itself, even for patterns whose emitters still
        // have to wait for their signs, and once per pattern however many emitters it has.
        EXPECT_EQ(started(), std::vector<int>{c.pattern});

        if (c.signs) {
            // Each emitter waits under its own sign, which stands where the emitter will.
            EXPECT_TRUE(battle->field.shooters.empty());
            std::vector<eng::Sprite*> shown = signs();
            // Must stop the test on a mismatch, because the loop below uses the same index for
            // both lists.
            ASSERT_EQ(shown.size(), c.emitters.size());
            for (std::size_t i = 0; i < shown.size(); ++i) {
                EXPECT_EQ(shown[i]->getLocalZOrder(), PatternSchedule::kSignZ);
                if (c.emitters[i].at.kind == At::Exactly) {
                    EXPECT_EQ(shown[i]->getPosition(), c.emitters[i].at.point);
                }
            }
            // 2.2 s at 60 frames is 132. After 131 frames the field must still be empty; the next
            // frame has to bring the emitters and remove the signs together.
            stepFrames(kSignFrames - 1);
            EXPECT_TRUE(battle->field.shooters.empty());
            stepFrames(1);
            EXPECT_TRUE(signs().empty());
        } else {
            EXPECT_TRUE(signs().empty());
        }

        // Reached by both kinds of pattern: straight after ChangeShoot without signs, or on the
        // frame the signs ended. The lifetime below is therefore counted from the emitters'
        // appearance and not from the call.
        ASSERT_EQ(battle->field.shooters.size(), c.emitters.size());
        for (std::size_t i = 0; i < c.emitters.size(); ++i) {
            SCOPED_TRACE(i);
            const Shooter* s = battle->field.shooters[i].get();
            EXPECT_EQ(describe(s), c.emitters[i].emitter);
            // Each emitter has to point back at the battle that holds it.
            EXPECT_EQ(s->scene, battle);
            const eng::Vec2 p = s->position;
            switch (c.emitters[i].at.kind) {
                case At::Exactly: EXPECT_EQ(p, c.emitters[i].at.point); break;
                case At::Anywhere:
                    // x in 50 … W − 51, y in 400 … H − 101, whole pixels
                    EXPECT_TRUE(p.x >= 50 && p.x < kW - 50 && p.y >= 400 && p.y < kH - 100) << p.x << "," << p.y;
                    EXPECT_EQ(p.x, std::floor(p.x));
                    EXPECT_EQ(p.y, std::floor(p.y));
                    break;
                case At::SignAnywhere:
                    // The range for signs keeps 100 pixels from the sides (1242 - 100 = 1142) and
                    // 300 from top and bottom (2208 - 300 = 1908). Both ends are allowed and whole
                    // pixels are not demanded.
                    EXPECT_TRUE(p.x >= 100 && p.x <= 1142 && p.y >= 300 && p.y <= 1908) << p.x << "," << p.y;
                    break;
            }
        }

        // Rounded so that a product a hair below a whole number does not lose a frame. For 2.5 s
        // this gives 150: all emitters must be present after 149 frames and gone after one more.
        const int lifetime = static_cast<int>(std::lround(c.seconds * 60));
        stepFrames(lifetime - 1);
        EXPECT_EQ(battle->field.shooters.size(), c.emitters.size());
        stepFrames(1);
        EXPECT_TRUE(battle->field.shooters.empty());
    }
}

// The numbers cover both sides of the table and its gaps, with 16, 104, 199 and 214 lying right
// next to valid ones. Each is given 133 frames, one more than a sign lasts, so a late emitter
// would be noticed. The events are not cleared between numbers, so a single start anywhere fails
// the rest of the loop as well.
TEST_F(PatternScheduleTest, NumbersOutsideTheTableCreateNothing) {
    for (int pattern : {-1, -100, 16, 17, 50, 99, 104, 150, 199, 214, 300, 1000}) {
        SCOPED_TRACE(pattern);
        battle->ChangeShoot(pattern, kPlace);
        stepFrames(kSignFrames + 1);
        EXPECT_TRUE(battle->field.shooters.empty());
        EXPECT_TRUE(signs().empty());
        EXPECT_TRUE(started().empty());
    }
    EXPECT_TRUE(log().contains("no pattern 214"));
}

TEST_F(PatternScheduleTest, NothingStartsOnceTheBattleIsOver) {
    // A pattern asked for after the end, and the emitters still waiting under their signs.
    battle->ChangeShoot(15, kPlace);
    battle->ChangeShoot(201, kPlace);
    // Three signs from pattern 15 and two from pattern 201.
    ASSERT_EQ(signs().size(), 5u);
    battle->run.isOver = true;
    battle->ChangeShoot(1, kPlace);
    battle->ChangeShoot(0, kPlace);
    stepFrames(kSignFrames + 1);
    EXPECT_TRUE(battle->field.shooters.empty());
    // Both were recorded when they were asked for, before the end, so they stay in the list
    // although their emitters did not appear. Patterns 1 and 0, asked for afterwards, must add
    // nothing.
    EXPECT_EQ(started(), (std::vector<int>{15, 201}));

    // A picked pattern whose sign is up when the battle ends.
    battle->run.isOver = false;
    battle->setUp.stageTier = 0;
    battle->setUp.patternSet = 4;
    // On tier 0 about half of the ticks start pattern 0 at once and show no sign, so this repeats
    // until pattern 4 is picked. Fifty misses in a row are practically impossible, and the ASSERT
    // below catches even that.
    for (int tick = 0; tick < 50 && signs().empty(); ++tick) battle->preChangeShoot(0);
    ASSERT_FALSE(signs().empty());
    // The ticks above may have started homing rains. Their events and emitters must go, or the two
    // checks after the wait would see them instead of the cancelled pattern.
    GameEvents::clear();
    battle->field.shooters.clear();
    battle->run.isOver = true;
    stepFrames(kLeadFrames + 1);
    EXPECT_TRUE(battle->field.shooters.empty());
    EXPECT_TRUE(started().empty());

    // And no new pick at all.
    battle->preChangeShoot(0);
    // One pattern that would wait behind a sign and one that would start at once, so either pick
    // would show up in started() within the stepped frames.
    battle->setUp.bossPatterns = {1, 100};
    battle->BossChangeShoot(0);
    stepFrames(kLeadFrames + 1);
    EXPECT_TRUE(started().empty());
}

// ---------------------------------------------------------------- ordinary stages

TEST_F(PatternScheduleTest, StageOneOnlyEverStartsTheHomingRainAtOnce) {
    battle->setUp.stageTier = 0;
    battle->setUp.patternSet = 0;
    for (int tick = 0; tick < 40; ++tick) {
        battle->preChangeShoot(0);
        EXPECT_TRUE(signs().empty());
    }
    // Round brackets make this forty zeros; braces would make a list of the two numbers 40 and 0.
    EXPECT_EQ(started(), std::vector<int>(40, 0));
}

TEST_F(PatternScheduleTest, FirstTierStagesMixTheirOwnPatternWithTheHomingRain) {
    battle->setUp.stageTier = 0;
    battle->setUp.patternSet = 6;
    int immediate = 0;
    int announced = 0;
    for (int tick = 0; tick < 200; ++tick) {
        // The counts taken before the tick tell the two outcomes apart: a new event means an
        // immediate start, otherwise there must be exactly one more sign.
        const std::size_t before = started().size();
        const std::size_t signsBefore = signs().size();
        battle->preChangeShoot(0);
        if (started().size() > before) {
            ++immediate;
            EXPECT_EQ(started().back(), 0);
        } else {
            // Pattern 6 waits behind a sign across the upper field, and starts where it stands.
            ++announced;
            std::vector<eng::Sprite*> now = signs();
            ASSERT_EQ(now.size(), signsBefore + 1);
            // Copied now, because the position is needed after the frames have run, when the sign
            // may already be gone.
            const eng::Vec2 at = now.back()->getPosition();
            EXPECT_GE(at.x, 354);
            EXPECT_LT(at.x, 854);
            EXPECT_GE(at.y, 1650);
            EXPECT_LT(at.y, 1950);
            EXPECT_EQ(now.back()->getLocalZOrder(), PatternSchedule::kSignZ);
            // The start has to fall exactly on frame 120: nothing new after 119, pattern 6 after
            // one more.
            stepFrames(kLeadFrames - 1);
            EXPECT_EQ(started().size(), before);
            stepFrames(1);
            ASSERT_EQ(started().size(), before + 1);
            EXPECT_EQ(started().back(), 6);
            EXPECT_EQ(battle->field.shooters.back()->position, at);
            // Runs 13 more frames, which takes this sign one frame past its 132 so that it is gone
            // before the next tick.
            stepFrames(kSignFrames - kLeadFrames + 1);
        }
    }
    // Each outcome is expected about 100 times in 200 ticks, with a standard deviation near 7. A
    // bound of 70 lies more than four deviations away, so chance alone hardly ever fails it while
    // a lopsided draw does.
    EXPECT_GT(immediate, 70);
    EXPECT_GT(announced, 70);
}

// The first draw gives pattern 0 with a chance of 1 in tier + 2: a half on tier 0, a fifth on tier
// 3, a tenth on tier 8.
TEST_F(PatternScheduleTest, TheHomingRainComesOnceInTierPlusTwoTicks) {
    struct Case {
        int tier;
        double share;
    };
    for (Case c : {Case{0, 1.0 / 2}, Case{8, 1.0 / 10}, Case{3, 1.0 / 5}}) {
        SCOPED_TRACE(c.tier);
        GameEvents::clear();
        battle->setUp.stageTier = c.tier;
        // 1 … 1 + L holds neither 0 nor 15, so pattern 0 comes only from the first draw
        battle->setUp.patternSet = 1;
        const int ticks = 2000;
        // No frames are stepped, so picks waiting behind signs do not start and every recorded
        // event is a homing rain. Stepping here would add the other patterns to the count and
        // break the share.
        for (int tick = 0; tick < ticks; ++tick) battle->preChangeShoot(0);
        const double share = static_cast<double>(started().size()) / ticks;
        // For 2000 ticks the standard deviation is at most about 0.011, so 0.04 leaves more than
        // three deviations on each side.
        EXPECT_NEAR(share, c.share, 0.04);
        // Thousands of ticks leave signs and waiting work behind. Actions, signs and emitters are
        // all dropped here so that the next tier starts from an empty field.
        battle->stopAllActions();
        for (eng::Sprite* sign : signs()) sign->removeFromParent();
        battle->field.shooters.clear();
    }
}

TEST_F(PatternScheduleTest, PicksAboveFifteenWrapRound) {
    // Set 12 on tier 5: picks 12 … 17, of which 16 and 17 become 1 and 2; 15 comes at once.
    battle->setUp.stageTier = 5;
    battle->setUp.patternSet = 12;
    for (int tick = 0; tick < 300; ++tick) {
        battle->preChangeShoot(0);
        // Lets the announced picks of the last twenty ticks start, since a pattern is recorded
        // only when its wait is over. Stepping after every tick would give the same set but take
        // far more frames.
        if (tick % 20 == 19) stepFrames(kSignFrames);
    }
    stepFrames(kSignFrames);
    const std::vector<int> all = started();
    const std::set<int> seen(all.begin(), all.end());
    // An exact set checks both directions: 16 and 17 must not be recorded as they are, and each
    // allowed number must have come up at least once. The 0 comes from the first draw, not from
    // the set.
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 12, 13, 14, 15}));
}

// Each early row changes one input to show its share: tier 5 takes off 5, skill1 takes off 2, the
// shop level 1. With every part and skill at its highest value here the total is 12, so tier 0
// gives 25 - 12 = 13 and tier 10 gives 3. Tier 12 would give 1 and tier 40 less than zero, but the
// interval stops at 2.
TEST_F(PatternScheduleTest, HomingIntervalShortensWithEveryPartAndSkill) {
    struct Case {
        int tier, front, middle, back, s1, s2, s3, s4, shop, g;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 25},  {5, 0, 0, 0, 0, 0, 0, 0, 0, 20},  {0, 3, 0, 0, 0, 0, 0, 0, 0, 23},
        {0, 0, 5, 0, 0, 0, 0, 0, 0, 23},  {0, 0, 0, 1, 0, 0, 0, 0, 0, 24},  {0, 0, 0, 0, 1, 0, 0, 0, 0, 23},
        {0, 0, 0, 0, 0, 1, 0, 0, 0, 23},  {0, 0, 0, 0, 0, 0, 1, 0, 0, 24},  {0, 0, 0, 0, 0, 0, 0, 1, 0, 24},
        {0, 0, 0, 0, 0, 0, 0, 0, 1, 24},  {0, 5, 5, 5, 1, 1, 1, 1, 1, 13}, {12, 5, 5, 5, 1, 1, 1, 1, 1, 2},
        {11, 5, 5, 5, 1, 1, 1, 1, 1, 2},  {10, 5, 5, 5, 1, 1, 1, 1, 1, 3}, {23, 0, 0, 0, 0, 0, 0, 0, 0, 2},
        {40, 0, 0, 0, 0, 0, 0, 0, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tier " << c.tier << " g " << c.g);
        battle->setUp.stageTier = c.tier;
        Ship& ship = *battle->ship;
        // Every field is written for every row, zeros included, because the same ship is used
        // throughout and a value left from the previous row would shorten the interval.
        ship.front = c.front, ship.middle = c.middle, ship.back = c.back;
        ship.skill1 = c.s1, ship.skill2 = c.s2, ship.skill3 = c.s3, ship.skill4 = c.s4;
        battle->record.shopLevel = c.shop;
        EXPECT_EQ(PatternSchedule::guidedInterval(*battle), c.g);
        battle->field.shooters.clear();
        // Pattern 0 must take its interval from the same calculation, so the emitter is checked as
        // well as the function. The reference cast throws on any other emitter type, which the
        // test framework reports as a failure.
        battle->ChangeShoot(0, kPlace);
        ASSERT_EQ(battle->field.shooters.size(), 1u);
        EXPECT_EQ(dynamic_cast<Shooter_Guided&>(*battle->field.shooters[0]).interval, c.g);
    }
}

// The tiers sit around the points where an integer division steps up. For pattern 7, 6 / 7 + 3 is
// 3 but 7 / 7 + 3 is 4; for pattern 4, 3 / 2 + 10 is 11. Pattern 10 goes the other way: its
// interval is 10 - tier but stops at 3, so tiers 7 and 30 agree.
TEST_F(PatternScheduleTest, TierDependentCountsTruncate) {
    struct Case {
        int pattern, tier;
        std::string emitter;
    };
    const Case cases[] = {
        {2, 0, "WavingNWay angle=0.25 spread=0.95 amplitude=0.05 speed=8 count=6 interval=5 period=120"},
        {2, 4, "WavingNWay angle=0.25 spread=0.95 amplitude=0.07 speed=8 count=6 interval=5 period=120"},
        {2, 10, "WavingNWay angle=0.25 spread=0.95 amplitude=0.1 speed=8 count=8 interval=5 period=120"},
        {4, 1,
         "Overtaking spread=0.2 speed=7 speedStep=0.5 angleStep=0.003 count=7 interval=240 waves=10 waveInterval=4"},
        {4, 3,
         "Overtaking spread=0.2 speed=7 speedStep=0.5 angleStep=0.003 count=7 interval=240 waves=11 waveInterval=4"},
        {5, 2, "NWay angle=0.25 spread=1 speed=10 count=20 interval=10 turn=0.001 accel=0"},
        {5, 9, "NWay angle=0.25 spread=1 speed=10 count=23 interval=10 turn=0.001 accel=0"},
        {7, 6, "RollingNWay angle=0.125 spread=0.1 angleStep=0.01 speed=8 count=4 groups=3 interval=10"},
        {7, 7, "RollingNWay angle=0.125 spread=0.1 angleStep=0.01 speed=8 count=4 groups=4 interval=10"},
        {8, 0, "AimingNWay spread=0.25 speed=5 count=9 interval=30"},
        {10, 0, "Rain speed=5 interval=10"},
        {10, 7, "Rain speed=5 interval=3"},
        {10, 30, "Rain speed=5 interval=3"},
        {11, 0, "Gap spread=0.95 speed=8 count=70 interval=50 turn=0 accel=0"},
        {11, 3, "Gap spread=0.95 speed=8 count=71 interval=50 turn=0 accel=0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pattern " << c.pattern << " tier " << c.tier);
        battle->field.shooters.clear();
        battle->setUp.stageTier = c.tier;
        battle->ChangeShoot(c.pattern, kPlace);
        ASSERT_EQ(battle->field.shooters.size(), 1u);
        EXPECT_EQ(describe(battle->field.shooters[0].get()), c.emitter);
    }
}

TEST_F(PatternScheduleTest, WavingSwingIsTheSinglePrecisionProductPlusItsBase) {
    for (int tier : {0, 1, 2, 8, 10, 11, 20, 23}) {
        SCOPED_TRACE(tier);
        battle->field.shooters.clear();
        battle->setUp.stageTier = tier;
        battle->ChangeShoot(2, kPlace);
        // The product is made in double, rounded to float and only then added to 0.05f. Adding in
        // double and rounding once can differ in the last bit, which the six digits of describe()
        // would hide, so the fields are compared exactly here.
        const float product = static_cast<float>(0.005 * tier);
        EXPECT_EQ(dynamic_cast<Shooter_WavingNWay&>(*battle->field.shooters.at(0)).amplitude, product + 0.05f);
    }
}

// The count is drawn once per start and given to all three emitters; drawing it per emitter would
// soon break the comparison in the inner loop. Over 40 runs the draws must cover 3 to 6 and
// nothing else.
TEST_F(PatternScheduleTest, ThreeRingsOfTheCountedPatternShareOneDrawnCount) {
    std::set<int> counts;
    for (int run = 0; run < 40; ++run) {
        battle->field.shooters.clear();
        battle->ChangeShoot(203, kPlace);
        // This pattern waits under signs, so the emitters exist only after these frames.
        stepFrames(kSignFrames);
        ASSERT_EQ(battle->field.shooters.size(), 3u);
        const int c = dynamic_cast<Shooter_NWay&>(*battle->field.shooters[0]).count;
        for (const auto& s : battle->field.shooters) EXPECT_EQ(dynamic_cast<Shooter_NWay&>(*s).count, c);
        // The expected line is built with the drawn count, so everything except the count is held
        // to fixed values.
        EXPECT_EQ(describe(battle->field.shooters[0].get()),
                  "NWay angle=0.25 spread=1 speed=10 count=" + std::to_string(c) + " interval=5 turn=0 accel=0");
        counts.insert(c);
    }
    EXPECT_EQ(counts, (std::set<int>{3, 4, 5, 6}));
}

// Starts the picture pattern and the maze pattern together, so emitter 0 is the picture and
// emitter 1 the maze. Repeating it 200 times gives each picture a good chance to be drawn at least
// once.
TEST_F(PatternScheduleTest, PictureVolleysFireOneOfTheTablesPictures) {
    std::set<int> pictures;
    std::set<int> mazes;
    for (int run = 0; run < 200; ++run) {
        battle->field.shooters.clear();
        battle->ChangeShoot(3, kPlace);
        battle->ChangeShoot(14, kPlace);
        ASSERT_EQ(battle->field.shooters.size(), 2u);
        auto& picture = dynamic_cast<Shooter_Pattern&>(*battle->field.shooters[0]);
        auto& maze = dynamic_cast<Shooter_Pattern&>(*battle->field.shooters[1]);
        for (int k = 0; k < PatternPictures::kCount; ++k) {
            // Pictures are matched by the address of their data, not by content. That works
            // because the emitter refers to the table's own storage; with a copy nothing would
            // match and the size check at the end would fail.
            if (PatternPictures::picture(k).bitmap.data() != picture.bitmap.data()) continue;
            pictures.insert(k);
            EXPECT_EQ(picture.width, PatternPictures::picture(k).width);
            EXPECT_EQ(picture.rows, PatternPictures::picture(k).rows);
        }
        for (int m = 1; m <= 2; ++m)
            if (PatternPictures::maze(m).bitmap.data() == maze.bitmap.data()) mazes.insert(m);
        EXPECT_EQ(maze.width, 36);
        EXPECT_EQ(maze.rows, 21);
    }
    EXPECT_EQ(pictures.size(), 21u);
    EXPECT_EQ(mazes, (std::set<int>{1, 2}));
}

// ---------------------------------------------------------------- boss fights

TEST_F(PatternScheduleTest, BossFightsPickFromTheBossList) {
    // Homing rains only: they come at once, never behind a sign.
    battle->setUp.bossPatterns = {100, 101, 102, 103};
    for (int tick = 0; tick < 60; ++tick) battle->BossChangeShoot(0);
    EXPECT_TRUE(signs().empty());
    const std::vector<int> all = started();
    EXPECT_EQ(all.size(), 60u);
    // Sixty starts from sixty ticks, and only numbers from the list: the tier's first draw for
    // pattern 0 plays no part in a boss fight.
    EXPECT_EQ(std::set<int>(all.begin(), all.end()), (std::set<int>{100, 101, 102, 103}));

    // An empty list picks nothing.
    GameEvents::clear();
    // With nothing to choose from the tick must return quietly, and the wait confirms that no
    // delayed start was queued either.
    battle->setUp.bossPatterns.clear();
    battle->BossChangeShoot(0);
    stepFrames(kLeadFrames + 1);
    EXPECT_TRUE(started().empty());
    EXPECT_TRUE(signs().empty());
}

// Bosses 4 and 43 have their sign in the middle of the field, while boss 3 uses the same random
// area in the upper field as ordinary stages. In both cases the pattern starts where the sign
// stood. The list holds a single number, so the pick is certain.
TEST_F(PatternScheduleTest, BossPatternsStartBehindASignUnderTheBosses) {
    struct Case {
        int boss;
        bool centred;
    };
    for (Case c : {Case{4, true}, Case{43, true}, Case{3, false}}) {
        SCOPED_TRACE(c.boss);
        battle->field.shooters.clear();
        GameEvents::clear();
        battle->setUp.bossNumber = c.boss;
        battle->setUp.bossPatterns = {1};
        battle->BossChangeShoot(0);
        std::vector<eng::Sprite*> shown = signs();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0]->getLocalZOrder(), PatternSchedule::kBossSignZ);
        const eng::Vec2 at = shown[0]->getPosition();
        if (c.centred) {
            EXPECT_EQ(at, eng::Vec2(621, 1104));
        } else {
            EXPECT_TRUE(at.x >= 354 && at.x < 854 && at.y >= 1650 && at.y < 1950);
        }
        stepFrames(kLeadFrames);
        EXPECT_EQ(started(), std::vector<int>{1});
        ASSERT_EQ(battle->field.shooters.size(), 1u);
        EXPECT_EQ(battle->field.shooters[0]->position, at);
        // Outlasts the sign, so the next boss again finds exactly one. Pattern 1 fires for 300
        // frames and only 252 have passed by now, which is why the loop clears the emitters
        // itself.
        stepFrames(kSignFrames);
    }
}

}  // namespace
