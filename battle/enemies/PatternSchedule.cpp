/*
 * Turns a pattern number into running emitters. The pick methods choose a number for an ordinary
 * stage or a boss and either ask for it at once through ChangeShoot or announce it with a warning
 * sign first. start finds the pattern's rows in the table and works out where each goes; putDown
 * then builds the emitter, lists it in the field and asks for its end after the row's seconds.
 * Counts that depend on the battle are kept as rules in the table and worked out as the emitter is
 * built. Whatever waits behind a sign checks again that the battle still runs.
 */
#include "battle/enemies/PatternSchedule.h"

#include "app/GameEvents.h"
#include "battle/BattleParts.h"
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
#include "engine/Blink.h"
#include "engine/CallFunc.h"
#include "engine/DelayTime.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/RemoveSelf.h"
#include "engine/ScaleTo.h"
#include "engine/Sequence.h"
#include "engine/Sprite.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace {

using Count = PatternSchedule::Count;
using Row = PatternSchedule::Row;
using R = PatternSchedule::Recipe;
using W = PatternSchedule::Where;
using D = PatternSchedule::Drawing;

// A count by the player's level L: fixed; grows to base + L / tiers; shrinks to base − L, at
// least `least`; the guided emitters' own interval g; drawn between lo and hi once per pattern.
constexpr Count n(int value) { return {Count::Rule::Fixed, value, 1}; }
// Whole-number division: grows(6, 5) gives 6 up to tier 4, 7 from tier 5 and 8 from tier 10. tiers
// must not be 0.
constexpr Count grows(int base, int tiers) { return {Count::Rule::Grows, base, tiers}; }
// shrinks(10, 3) gives 6 at tier 4 and stays at 3 from tier 7 on.
constexpr Count shrinks(int base, int least) { return {Count::Rule::Shrinks, base, least}; }
// Holds no numbers of its own: the value comes from guidedInterval when the emitter is built.
constexpr Count guided() { return {Count::Rule::GuidedInterval, 0, 0}; }
// start makes the draw, not the row, so that rows of one pattern can share the result.
constexpr Count drawn(int lo, int hi) { return {Count::Rule::Drawn, lo, hi}; }

// The pattern table, one emitter per row, the rows of a pattern together and in the order
// they are put down. Unlisted fields keep the recipe's defaults.
constexpr std::array kRows = {
    // 0: the homing rain, anywhere on the field
    Row{.pattern = 0, .seconds = 3, .recipe = R::Guided, .where = W::Anywhere,
        .mode = 0, .speed = 2, .interval = guided()},
    Row{.pattern = 1, .seconds = 5, .recipe = R::Aiming, .speed = 10, .interval = n(10)},
    Row{.pattern = 2, .seconds = 3, .recipe = R::WavingNWay, .angle = 0.25f, .spread = 0.95f, .amplitude = 0.05f,
        .amplitudePerTier = 0.005, .speed = 8, .count = grows(6, 5), .interval = n(5), .period = 120},
    Row{.pattern = 3, .seconds = 3, .recipe = R::Pattern, .angle = 0.25f, .spread = 0.15f, .speed = 8, .rowInterval = 6,
        .drawing = D::Picture},
    Row{.pattern = 4, .seconds = 3, .recipe = R::Overtaking, .spread = 0.2f, .angleStep = 0.003f, .speed = 7,
        .speedStep = 0.5f, .count = n(7), .interval = n(240), .waves = grows(10, 2), .waveInterval = 4},
    Row{.pattern = 5, .seconds = 3, .recipe = R::NWay, .angle = 0.25f, .spread = 1.0f, .speed = 10,
        .bulletAngleSpeed = 0.001f, .count = grows(20, 3), .interval = n(10)},
    // 6: a single spiral; the second ring's fields are set but this mode does not read them
    Row{.pattern = 6, .seconds = 3, .recipe = R::Spiral, .mode = 1, .angle = 0, .angle2 = 0, .angleStep = 0.03f,
        .angleStep2 = -0.02f, .speed = 10, .count = n(4), .interval = n(5)},
    Row{.pattern = 7, .seconds = 3, .recipe = R::RollingNWay, .angle = 0.125f, .spread = 0.1f, .angleStep = 0.01f,
        .speed = 8, .count = n(4), .interval = n(10), .groups = grows(3, 7)},
    Row{.pattern = 8, .seconds = 3, .recipe = R::AimingNWay, .spread = 0.25f, .speed = 5, .count = grows(9, 2),
        .interval = n(30)},
    Row{.pattern = 9, .seconds = 3, .recipe = R::Bent, .angle = 0, .angleStep = 0.05f, .speed = 10,
        .bulletAngleSpeed = -0.005f, .bulletAccel = 0.2f, .count = n(1), .interval = n(5)},
    Row{.pattern = 10, .seconds = 4, .recipe = R::Rain, .where = W::Unused, .speed = 5, .interval = shrinks(10, 3)},
    // 11: a ring with one opening; the emitter re-draws its heading every frame
    Row{.pattern = 11, .seconds = 3, .recipe = R::Gap, .spread = 0.95f, .speed = 8, .count = grows(70, 2),
        .interval = n(50)},
    Row{.pattern = 12, .seconds = 3, .recipe = R::RandNWay, .angle = 0.25f, .spread = 0.2f, .speed = 8, .count = n(2),
        .interval = n(3)},
    // 13: two rings turning against each other, and a curving ring
    Row{.pattern = 13, .seconds = 2.5f, .recipe = R::Spiral, .mode = 3, .angle = 0, .angle2 = 0, .angleStep = 0.015f,
        .angleStep2 = -0.01f, .speed = 10, .count = n(3), .interval = n(5)},
    Row{.pattern = 13, .seconds = 2.5f, .recipe = R::Bent, .angle = 0, .angleStep = 0.02f, .speed = 10,
        .bulletAngleSpeed = -0.0005f, .bulletAccel = 0.02f, .count = n(7), .interval = n(10)},
    Row{.pattern = 14, .seconds = 3, .recipe = R::Pattern, .angle = 0.25f, .spread = 0.2f, .speed = 6, .rowInterval = 7,
        .drawing = D::Maze},
    // 15: three rings, each behind its own sign somewhere on the field
    Row{.pattern = 15, .seconds = 4, .recipe = R::NWay, .where = W::SignAnywhere, .angle = 0.25f, .spread = 1.0f,
        .speed = 10, .count = n(5), .interval = n(5)},
    Row{.pattern = 15, .seconds = 4, .recipe = R::NWay, .where = W::SignAnywhere, .angle = 0.25f, .spread = 1.0f,
        .speed = 10, .count = n(5), .interval = n(5)},
    Row{.pattern = 15, .seconds = 4, .recipe = R::NWay, .where = W::SignAnywhere, .angle = 0.25f, .spread = 1.0f,
        .speed = 10, .count = n(5), .interval = n(5)},

    // boss fights: the homing rain ever denser
    Row{.pattern = 100, .seconds = 3, .recipe = R::Guided, .where = W::Anywhere,
        .mode = 0, .speed = 2, .interval = n(10)},
    Row{.pattern = 101, .seconds = 3, .recipe = R::Guided, .where = W::Anywhere,
        .mode = 0, .speed = 2, .interval = n(7)},
    Row{.pattern = 102, .seconds = 3, .recipe = R::Guided, .where = W::Anywhere,
        .mode = 0, .speed = 2, .interval = n(3)},
    Row{.pattern = 103, .seconds = 3, .recipe = R::Guided, .where = W::Anywhere,
        .mode = 0, .speed = 2, .interval = n(1)},

    Row{.pattern = 200, .seconds = 4, .recipe = R::Rain, .where = W::Unused, .speed = 5, .interval = n(2)},
    Row{.pattern = 201, .seconds = 5, .recipe = R::Aiming, .where = W::SignFromCentre,
        .offset = {-300, 400}, .speed = 10, .interval = n(7)},
    Row{.pattern = 201, .seconds = 5, .recipe = R::Aiming, .where = W::SignFromCentre,
        .offset = {300, 400}, .speed = 10, .interval = n(7)},
    // 202: mines stand where they are laid; the emitter's own spot is drawn but never read
    Row{.pattern = 202, .seconds = 4, .recipe = R::Stop, .where = W::Anywhere, .interval = n(3)},
    // 203: as 15, the three rings sharing one bullet count drawn for the pattern
    Row{.pattern = 203, .seconds = 4, .recipe = R::NWay, .where = W::SignAnywhere, .angle = 0.25f, .spread = 1.0f,
        .speed = 10, .count = drawn(3, 6), .interval = n(5)},
    Row{.pattern = 203, .seconds = 4, .recipe = R::NWay, .where = W::SignAnywhere, .angle = 0.25f, .spread = 1.0f,
        .speed = 10, .count = drawn(3, 6), .interval = n(5)},
    Row{.pattern = 203, .seconds = 4, .recipe = R::NWay, .where = W::SignAnywhere, .angle = 0.25f, .spread = 1.0f,
        .speed = 10, .count = drawn(3, 6), .interval = n(5)},
    Row{.pattern = 204, .seconds = 3, .recipe = R::AimingNWay, .where = W::SignFromCentre, .offset = {-400, 500},
        .spread = 0.25f, .speed = 5, .count = grows(9, 2), .interval = n(30)},
    Row{.pattern = 204, .seconds = 3, .recipe = R::AimingNWay, .where = W::SignFromCentre, .offset = {400, 500},
        .spread = 0.25f, .speed = 5, .count = grows(9, 2), .interval = n(30)},
    Row{.pattern = 205, .seconds = 5, .recipe = R::Aiming, .where = W::FromCentre, .offset = {-300, 400}, .speed = 10,
        .interval = n(7)},
    Row{.pattern = 205, .seconds = 5, .recipe = R::Aiming, .where = W::FromCentre, .offset = {300, 400}, .speed = 10,
        .interval = n(7)},
    Row{.pattern = 205, .seconds = 5, .recipe = R::Aiming, .where = W::FromCentre, .offset = {-300, -400}, .speed = 10,
        .interval = n(7)},
    Row{.pattern = 205, .seconds = 5, .recipe = R::Aiming, .where = W::FromCentre, .offset = {300, -400}, .speed = 10,
        .interval = n(7)},
    Row{.pattern = 206, .seconds = 4, .recipe = R::Rain, .where = W::Unused, .speed = 5, .interval = n(3)},
    Row{.pattern = 207, .seconds = 5, .recipe = R::Stop, .where = W::Anywhere, .interval = n(2)},
    Row{.pattern = 208, .seconds = 4, .recipe = R::Rain, .where = W::Unused, .speed = 13, .interval = n(2)},
    Row{.pattern = 209, .seconds = 3, .recipe = R::AimingNWay, .where = W::FromCentre, .offset = {-300, 400},
        .spread = 0.25f, .speed = 5, .count = grows(9, 2), .interval = n(30)},
    Row{.pattern = 209, .seconds = 3, .recipe = R::AimingNWay, .where = W::FromCentre, .offset = {-300, -400},
        .spread = 0.25f, .speed = 5, .count = grows(9, 2), .interval = n(30)},
    Row{.pattern = 209, .seconds = 3, .recipe = R::AimingNWay, .where = W::FromCentre, .offset = {300, 400},
        .spread = 0.25f, .speed = 5, .count = grows(9, 2), .interval = n(30)},
    Row{.pattern = 209, .seconds = 3, .recipe = R::AimingNWay, .where = W::FromCentre, .offset = {300, -400},
        .spread = 0.25f, .speed = 5, .count = grows(9, 2), .interval = n(30)},
    Row{.pattern = 210, .seconds = 3, .recipe = R::NWay, .where = W::FromCentre, .offset = {0, 500}, .angle = 0.25f,
        .spread = 1.0f, .speed = 5, .bulletAngleSpeed = 0.001f, .count = n(15), .interval = n(10)},
    Row{.pattern = 210, .seconds = 3, .recipe = R::NWay, .where = W::FromCentre, .offset = {0, -500}, .angle = 0.25f,
        .spread = 1.0f, .speed = 5, .bulletAngleSpeed = 0.001f, .count = n(15), .interval = n(10)},
    Row{.pattern = 211, .seconds = 3, .recipe = R::Spiral, .where = W::FromCentre, .offset = {0, 500}, .mode = 1,
        .angle = 0, .angle2 = 0, .angleStep = 0.03f, .angleStep2 = -0.02f, .speed = 6, .count = n(2), .interval = n(5)},
    Row{.pattern = 211, .seconds = 3, .recipe = R::Spiral, .where = W::FromCentre, .offset = {0, -500}, .mode = 1,
        .angle = 0, .angle2 = 0, .angleStep = 0.03f, .angleStep2 = -0.02f, .speed = 6, .count = n(2), .interval = n(5)},
    Row{.pattern = 212, .seconds = 3, .recipe = R::RollingNWay, .where = W::FromCentre, .offset = {0, 500},
        .angle = 0.125f, .spread = 0.1f, .angleStep = 0.01f, .speed = 6, .count = n(3), .interval = n(10),
        .groups = n(3)},
    Row{.pattern = 212, .seconds = 3, .recipe = R::RollingNWay, .where = W::FromCentre, .offset = {0, -500},
        .angle = 0.125f, .spread = 0.1f, .angleStep = 0.01f, .speed = 6, .count = n(3), .interval = n(10),
        .groups = n(3)},
    Row{.pattern = 213, .seconds = 3, .recipe = R::Gap, .where = W::SignFromCentre, .offset = {-300, 400},
        .spread = 0.95f, .speed = 8, .count = grows(80, 1), .interval = n(50)},
    Row{.pattern = 213, .seconds = 3, .recipe = R::Gap, .where = W::SignFromCentre, .offset = {300, 400},
        .spread = 0.95f, .speed = 8, .count = grows(80, 1), .interval = n(50)},
};

// Looks for a pattern number smaller than the one before it. Equal neighbours are fine, as in 13,
// 13, 14; a row of pattern 13 placed after 14 would fail. rowsOf relies on this order, because it
// stops at the first row with another number.
constexpr bool rowsOfAPatternStandTogether() {
    for (std::size_t i = 1; i < kRows.size(); ++i)
        if (kRows[i].pattern < kRows[i - 1].pattern) return false;
    return true;
}
// Runs while compiling, so a row put in the wrong place stops the build instead of losing an
// emitter in play.
static_assert(rowsOfAPatternStandTogether(),
              "the rows are kept in pattern order, so a pattern's rows are found together");

// The four sign values are shared by the visible sign and by the plain delay that stands in for
// it. Together they give 0.1 + 2 + 0.1 = 2.2 seconds from the sign's start to whatever it carries.
constexpr float kSignScale = 0.6f;       // a warning sign at full size
constexpr float kSignPopSeconds = 0.1f;  // it pops up and shrinks away this fast
constexpr float kSignBlinkSeconds = 2.0f;
// Five blinks in two seconds, 0.4 seconds for each.
constexpr int kSignBlinks = 5;

// Where a picked pattern of an ordinary stage (or of most bosses) starts: somewhere across the
// upper part of the field, x drawn first.
eng::Vec2 upperField() {
    // Gives x from 354 to 853 and y from 1650 to 1949. The two draws are separate statements so
    // that their order is fixed; as arguments of one call it would be up to the compiler.
    uint32_t x = eng::arc4random() % 500 + 354;
    uint32_t y = eng::arc4random() % 300 + 1650;
    return {static_cast<float>(x), static_cast<float>(y)};
}

eng::Vec2 centreOf(const PatternSchedule::View& battle) {
    // Keeps the half when a side is odd: a width of 1001 gives 500.5.
    return {battle.visibleSize.width / 2, battle.visibleSize.height / 2};
}

// The integers of a row worked out for the battle the emitter is put down in.
struct Worked {
    // Kept next to the worked-out numbers because swinging needs the tier itself for its
    // amplitude.
    int tier;      // the stage tier L
    int count;     // bullets in a volley
    int interval;  // frames between volleys
    int groups;    // fans round the circle
    int waves;     // fans in a cycle
};

// An emitter's fields carry the names of the row's, so every field a recipe has is copied from
// the row (or from what was worked out of it) by name. Fields no row holds are left to the recipe.
template <class S>
void copyRow(S& s, const Row& row, const Worked& n) {
    // A field the emitter lacks is skipped while compiling, so one function serves all the
    // recipes. The match is by name alone: an emitter field that is spelled differently still
    // compiles and keeps its own default. Amplitude, mode, place and picture are not copied here;
    // swinging, build and picture set those.
    if constexpr (requires { s.angle; }) s.angle = row.angle;
    if constexpr (requires { s.angle2; }) s.angle2 = row.angle2;
    if constexpr (requires { s.spread; }) s.spread = row.spread;
    if constexpr (requires { s.angleStep; }) s.angleStep = row.angleStep;
    if constexpr (requires { s.angleStep2; }) s.angleStep2 = row.angleStep2;
    if constexpr (requires { s.speed; }) s.speed = row.speed;
    if constexpr (requires { s.speedStep; }) s.speedStep = row.speedStep;
    if constexpr (requires { s.bulletAngleSpeed; }) s.bulletAngleSpeed = row.bulletAngleSpeed;
    if constexpr (requires { s.bulletAccel; }) s.bulletAccel = row.bulletAccel;
    // This and the next three come from n because the row holds a rule for them, not a number.
    if constexpr (requires { s.count; }) s.count = n.count;
    if constexpr (requires { s.interval; }) s.interval = n.interval;
    if constexpr (requires { s.groups; }) s.groups = n.groups;
    if constexpr (requires { s.waves; }) s.waves = n.waves;
    if constexpr (requires { s.waveInterval; }) s.waveInterval = row.waveInterval;
    if constexpr (requires { s.period; }) s.period = row.period;
    if constexpr (requires { s.rowInterval; }) s.rowInterval = row.rowInterval;
}

using Builder = std::unique_ptr<Shooter> (*)(const Row&, const Worked&);

// Most recipes are their row's fields and nothing more.
template <class S>
std::unique_ptr<Shooter> plain(const Row& row, const Worked& n) {
    // Made as its own type S, so that copyRow sees that type's fields; the caller gets it as a
    // plain Shooter.
    auto s = std::make_unique<S>();
    copyRow(*s, row, n);
    return s;
}

// The swing grows with the tier; the product is single precision before the sum.
std::unique_ptr<Shooter> swinging(const Row& row, const Worked& n) {
    auto s = std::make_unique<Shooter_WavingNWay>();
    copyRow(*s, row, n);
    // Pattern 2 at tier 4: 0.005 × 4 + 0.05 = 0.07. copyRow leaves the amplitude alone, so it has
    // to be set here.
    s->amplitude = static_cast<float>(row.amplitudePerTier * n.tier) + row.amplitude;
    return s;
}

// A picture emitter draws its picture as it is made. The maze of pattern 14 is drawn by the
// parity of one 32-bit value: odd gives maze 2.
std::unique_ptr<Shooter> picture(const Row& row, const Worked& n) {
    // Drawn anew for each emitter that is built, so the same pattern can bring another picture
    // next time. The volley's remainder runs from 0 to 20, which are the numbers picture()
    // accepts.
    const PatternPictures::Picture& drawn =
        row.drawing == D::Maze
            ? PatternPictures::maze(eng::arc4random() % 2 == 1 ? 2 : 1)
            : PatternPictures::picture(static_cast<int>(eng::arc4random() % PatternPictures::kCount));
    auto s = std::make_unique<Shooter_Pattern>();
    copyRow(*s, row, n);
    // Width, rows and bitmap belong together and have to come from the same entry, since the width
    // is what cuts the bitmap into lines. The characters are static, so they outlast the emitter.
    s->width = drawn.width;
    s->rows = drawn.rows;
    s->bitmap = drawn.bitmap;
    return s;
}

// Maps a recipe to the function that makes its emitter. A new recipe needs a case here. There is
// no default, so that a compiler that warns about unhandled enum values can point out a missing
// one.
Builder builderOf(R recipe) {
    switch (recipe) {
        case R::Aiming: return plain<Shooter_Aiming>;
        case R::AimingNWay: return plain<Shooter_AimingNWay>;
        case R::Bent: return plain<Shooter_Bent>;
        case R::Gap: return plain<Shooter_Gap>;  // its heading is drawn again every frame
        case R::Guided: return plain<Shooter_Guided>;
        case R::NWay: return plain<Shooter_NWay>;
        case R::Overtaking: return plain<Shooter_Overtaking>;
        // Needs a builder of its own because the picture's size and bitmap are not fields of the
        // row.
        case R::Pattern: return picture;
        case R::Rain: return plain<Shooter_Rain>;
        case R::RandNWay: return plain<Shooter_RandNWay>;
        case R::RollingNWay: return plain<Shooter_RollingNWay>;
        case R::Spiral: return plain<Shooter_Spiral>;
        case R::Stop: return plain<Shooter_Stop>;
        case R::WavingNWay: return swinging;
    }
    // Reached for a value outside the enum; build then returns null and putDown puts nothing down.
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------- the table

int PatternSchedule::Count::at(int tier, int guidedValue, int drawnValue) const {
    // Works from its arguments alone. What a and b mean depends on the rule: for Grows b is a
    // divisor, for Shrinks a lower bound. The last two rules return what the caller worked out
    // beforehand and leave a and b unread.
    switch (rule) {
        case Rule::Fixed: return a;
        // grows(9, 2) at tier 5 gives 9 + 2 = 11.
        case Rule::Grows: return a + tier / b;
        case Rule::Shrinks: return std::max(a - tier, b);
        case Rule::GuidedInterval: return guidedValue;
        case Rule::Drawn: return drawnValue;
    }
    return a;
}

// The span points into the constant table and stays valid for the whole run.
std::span<const PatternSchedule::Row> PatternSchedule::rows() { return kRows; }

std::span<const PatternSchedule::Row> PatternSchedule::rowsOf(int pattern) {
    // The first search finds where the pattern begins, the second where the next one starts.
    // Pattern 13 gives two rows. For an unknown number such as 16 both searches end at the table's
    // end and the span is empty, which start takes as "no such pattern".
    auto first = std::find_if(kRows.begin(), kRows.end(), [pattern](const Row& r) { return r.pattern == pattern; });
    auto last = std::find_if(first, kRows.end(), [pattern](const Row& r) { return r.pattern != pattern; });
    return {first, last};
}

// Gathers the parts of the battle that patterns read or change. The whole battle is passed along
// as fireInto, which build hands to the emitters as their scene. A sign that carries an emitter
// holds a copy of the view until it is over.
PatternSchedule::View::View(BattleParts& battle)
    : record(battle.record),
      setUp(battle.setUp),
      run(battle.run),
      field(battle.field),
      ship(battle.ship),
      visibleSize(battle.visibleSize),
      layer(battle.layer),
      actions(battle.actions),
      fireInto(battle) {}

int PatternSchedule::guidedInterval(const View& battle) {
    // The interval gets shorter, and the rain denser, with the tier and with the weight of the
    // ship's equipment. Tier 5, weight 3 and shop level 1 give 25 − 5 − 3 − 1 = 16 frames.
    int g = 25 - battle.setUp.stageTier;
    // Without a ship the weight counts as nothing.
    if (const Ship* ship = battle.ship.get()) g -= ship->equipmentWeight();
    if (battle.record.shopLevel == 1) g -= 1;
    // At least 2 frames, however high the tier. Rows with a fixed interval do not pass through
    // here, so pattern 103 can still fire on an interval of 1.
    return std::max(g, 2);
}

// ---------------------------------------------------------------- starting patterns

void PatternSchedule::start(const View& battle, int pattern, eng::Vec2 place) {
    if (battle.run.isOver) return;  // a pattern that comes due after the battle has ended creates nothing
    // The rows lie in static storage, so the pointers to them that signs carry stay good after
    // this call.
    std::span<const Row> set = rowsOf(pattern);
    if (set.empty()) {
        ENG_LOG("ChangeShoot: no pattern %d; nothing fires", pattern);
        return;
    }
    // Comes after both early returns, so a pattern that is unknown or comes too late is not
    // counted as started.
    GameEvents::record(GameEvents::kPatternStarted, pattern);

    // A count drawn for the pattern is drawn once, before anything is placed, and shared.
    int drawnCount = 0;
    // The first row with a drawn count sets the bounds for the whole pattern: if 203 draws 4, all
    // three of its rings fire 4 bullets. Only the count column is searched. A Drawn rule in
    // another column would get this same number, or 0 if no count is drawn.
    auto drawnRow =
        std::find_if(set.begin(), set.end(), [](const Row& r) { return r.count.rule == Count::Rule::Drawn; });
    if (drawnRow != set.end()) drawnCount = eng::randomInt(drawnRow->count.a, drawnRow->count.b);

    const eng::Vec2 centre = centreOf(battle);
    for (const Row& row : set) {
        switch (row.where) {
            case Where::Place:
            // An Unused row is given the place as well, so that its emitter has a defined
            // position.
            case Where::Unused: putDown(battle, row, place, drawnCount); break;
            // Draws a new spot for each such row.
            case Where::Anywhere: putDown(battle, row, anywhere(battle), drawnCount); break;
            // Measured from the centre of the visible field, whatever place the caller passed.
            case Where::FromCentre: putDown(battle, row, centre + row.offset, drawnCount); break;
            case Where::SignAnywhere:
            case Where::SignFromCentre: {
                // Stands for SignFromCentre; a SignAnywhere row replaces it just below.
                eng::Vec2 at = centre + row.offset;
                if (row.where == Where::SignAnywhere) {
                    // These bounds are fixed numbers and do not follow the visible size, unlike
                    // those in anywhere().
                    int x = eng::randomInt(100, 1142);
                    int y = eng::randomInt(300, 1908);
                    at = {static_cast<float>(x), static_cast<float>(y)};
                }
                // The sign carries its emitter: it is put down, and starts its duration, when
                // the sign is over.
                const Row* carried = &row;
                // Everything is captured by value, the view included, because start has long
                // returned when the sign is over. The row is carried as a pointer into the static
                // table. The sign and the emitter get the same spot, so the bullets come from
                // where the warning stood.
                warningSign(battle, at, kSignZ, [battle, carried, at, drawnCount] {
                    // The battle may have ended during the sign's 2.2 seconds, so the check at the
                    // top of start does not cover this moment.
                    if (!battle.run.isOver) putDown(battle, *carried, at, drawnCount);
                });
                break;
            }
        }
    }
}

void PatternSchedule::pickOrdinary(const View& battle) {
    if (battle.run.isOver) return;
    // The tier does two things below: it makes the homing rain rarer and it widens the range of
    // patterns. At tier 0 the rain comes up on every second tick on average, and otherwise the
    // first pattern of the set is the one choice.
    const int tier = battle.setUp.stageTier;
    const eng::Vec2 centre = centreOf(battle);
    // The homing rain comes up on one tick in L + 2.
    if (eng::randomInt(0, tier + 1) == 0) {
        // Asked for through the battle's actions, like the other patterns picked here. Pattern 0
        // finds its own place, so the centre is passed just to fill the argument.
        battle.actions.ChangeShoot(0, centre);
        return;
    }
    // With a set starting at 10 and tier 8 the draw runs from 10 to 18.
    int p = eng::randomInt(battle.setUp.patternSet, battle.setUp.patternSet + tier);
    // Numbers past the last ordinary pattern start over from the low ones: with 15 as the last, 17
    // becomes 2 and 30 becomes 0. The last itself is left as it is, because the test is "greater
    // than".
    if (p > kLastOrdinaryPattern) p %= kLastOrdinaryPattern;
    if (p == 0 || p == kLastOrdinaryPattern) {
        battle.actions.ChangeShoot(p, centre);  // these come unannounced (15 brings signs of its own)
        return;
    }
    // The remaining patterns start where they are told to, so the sign and the emitter can share
    // one spot.
    announce(battle, p, upperField(), kSignZ);
}

void PatternSchedule::pickBoss(const View& battle) {
    // An empty list has to be turned away here: the last index would be −1 and there would be
    // nothing to draw from.
    if (battle.run.isOver || battle.setUp.bossPatterns.empty()) return;
    const int last = static_cast<int>(battle.setUp.bossPatterns.size()) - 1;
    // A pattern that is listed twice comes up twice as often.
    const int p = battle.setUp.bossPatterns[static_cast<std::size_t>(eng::randomInt(0, last))];
    // These rows choose their own places or do not use one, so a sign at a picked spot would warn
    // of the wrong place. The rows from 100 up that need a sign bring it themselves, as 201 does.
    if (p == 0 || p == kLastOrdinaryPattern || p >= 100) {
        battle.actions.ChangeShoot(p, centreOf(battle));
        return;
    }
    // Two bosses hold the centre, and their patterns start there.
    eng::Vec2 at = battle.setUp.bossNumber == 4 || battle.setUp.bossNumber == 43
                       ? eng::Vec2(static_cast<float>(static_cast<int>(battle.visibleSize.width / 2)),
                                   static_cast<float>(static_cast<int>(battle.visibleSize.height / 2)))
                       : upperField();
    // For the two centred bosses the spot has been cut to whole numbers, so a width of 1001 gives
    // 500 here and not 500.5. A boss's sign goes in at a z order of its own.
    announce(battle, p, at, kBossSignZ);
}

// Shows a sign that pops up, blinks and shrinks away, then runs what it was given. An empty
// function is allowed and means that the sign is just a warning. The returned sprite takes itself
// off the layer at the end, so a caller should not keep the pointer past that.
eng::Sprite* PatternSchedule::warningSign(const View& battle, eng::Vec2 at, int zOrder, std::function<void()> then) {
    eng::Sprite* sign = eng::Sprite::create("caution.png");
    if (!sign) {
        // Without its picture the sign is not seen, but what it carries still comes on time.
        if (then)
            battle.layer.runAction(
                eng::Sequence::create(eng::DelayTime::create(2 * kSignPopSeconds + kSignBlinkSeconds),
                                      eng::CallFunc::create(std::move(then))));
        return nullptr;
    }
    sign->setPosition(at);
    // Starts at nothing, so that the first step has something to grow from.
    sign->setScale(0);
    battle.layer.addChild(sign, zOrder);
    std::vector<eng::ActionInterval*> steps = {
        eng::ScaleTo::create(kSignPopSeconds, kSignScale),
        eng::Blink::create(kSignBlinkSeconds, kSignBlinks),
        eng::ScaleTo::create(kSignPopSeconds, 0),
    };
    // Goes in after the shrinking and before the removal, so it runs while the sign is still on
    // the layer.
    if (then) steps.push_back(eng::CallFunc::create(std::move(then)));
    steps.push_back(eng::RemoveSelf::create());
    sign->runAction(eng::Sequence::create(steps));
    return sign;
}

void PatternSchedule::announce(const View& battle, int pattern, eng::Vec2 at, int zOrder) {
    // Nothing is carried here: the sign and the pattern run side by side, each on its own clock. A
    // change to the sign's timing therefore does not move the pattern; kLeadSeconds does that.
    warningSign(battle, at, zOrder);
    BattleActions* actions = &battle.actions;
    // Captures the actions by pointer and the rest by value, because both the view and the
    // arguments may be gone when the delay is over. The actions have to live as long as the layer
    // can still run this.
    auto start = [actions, pattern, at] { actions->ChangeShoot(pattern, at); };
    battle.layer.runAction(eng::Sequence::create(eng::DelayTime::create(kLeadSeconds), eng::CallFunc::create(start)));
}

eng::Vec2 PatternSchedule::anywhere(const View& battle) {
    // Sets the margins: on a field of 1200 × 2000, x runs from 50 to 1149 and y from 400 to 1899.
    // The field must be wider than 100 and higher than 500, or the remainders below have no
    // sensible divisor.
    const auto w = static_cast<uint32_t>(static_cast<int>(battle.visibleSize.width) - 100);
    const auto h = static_cast<uint32_t>(static_cast<int>(battle.visibleSize.height) - 500);
    uint32_t x = eng::arc4random() % w + 50;
    uint32_t y = eng::arc4random() % h + 400;
    return {static_cast<float>(x), static_cast<float>(y)};
}

// ---------------------------------------------------------------- emitters

void PatternSchedule::putDown(const View& battle, const Row& row, eng::Vec2 at, int drawnCount) {
    // The one way an emitter enters the field, whether at once or after a sign.
    std::unique_ptr<Shooter> shooter = build(battle, row, at, drawnCount);
    if (!shooter) return;
    // Taken before the move, which leaves shooter empty. The emitter itself stays where it is in
    // memory, so the pointer remains good while the field keeps it.
    Shooter* listed = shooter.get();
    battle.field.shooters.push_back(std::move(shooter));
    // The duration starts now, not when the pattern was picked. A row behind a sign therefore
    // still gets its full seconds.
    battle.actions.ShooterStop(listed, row.seconds);
}

std::unique_ptr<Shooter> PatternSchedule::build(const View& battle, const Row& row, eng::Vec2 at, int drawnCount) {
    const int tier = battle.setUp.stageTier;
    // Worked out just for rows that ask for it in their interval. A guided rule in another column
    // would read 0 unless the interval has one too.
    const int g = row.interval.rule == Count::Rule::GuidedInterval ? guidedInterval(battle) : 0;
    // The tier is read once, when the emitter is put down. A running emitter keeps its numbers
    // even if the ship's equipment changes the guided interval later.
    const Worked worked{
        .tier = tier,
        .count = row.count.at(tier, g, drawnCount),
        .interval = row.interval.at(tier, g, drawnCount),
        .groups = row.groups.at(tier, g, drawnCount),
        .waves = row.waves.at(tier, g, drawnCount),
    };
    const Builder make = builderOf(row.recipe);
    if (!make) return nullptr;
    std::unique_ptr<Shooter> s = make(row, worked);
    // Scene, position and mode are fields of Shooter itself, so they are set here once for all
    // recipes and after the builder has filled in its own fields. The mode is written for recipes
    // that have no use for it as well.
    s->scene = &battle.fireInto;
    s->position = at;
    s->mode = row.mode;
    return s;
}
