#pragma once

#include "engine/RefPtr.h"
#include "engine/Size.h"
#include "engine/Vec2.h"

#include <climits>
#include <functional>
#include <memory>
#include <span>

class BattleActions;
class Ship;
class Shooter;
struct BattleParts;
struct FieldObjects;
struct SaveRecord;
struct StageRun;
struct StageSetUp;

namespace eng {
class Node;
class Sprite;
}  // namespace eng

// What the enemy fires and when. A pattern is a numbered set of emitters with concrete
// parameters: 0 … 15 for ordinary stages, 100 … 103 and 200 … 213 for boss fights. Ordinary
// stages pick from the stage's own pattern set, widened by one more pattern for every tier, and
// mix in the homing rain (pattern 0); boss fights pick from the boss's list. Most patterns are
// announced by a blinking warning sign two seconds before they open fire, so the player can get
// away from where they will start. Every emitter is retired after its pattern's duration.
class PatternSchedule {
public:
    // the fourteen emitter recipes a pattern can put down
    enum class Recipe {
        Aiming, AimingNWay, Bent, Gap, Guided, NWay, Overtaking, Pattern, Rain, RandNWay, RollingNWay, Spiral, Stop,
        WavingNWay,
    };

    // where an emitter is put down
    enum class Where {
        Place,           // at the place the pattern was started at
        Anywhere,        // a random spot on the field
        Unused,          // the recipe ignores its position, so none is drawn
        FromCentre,      // at the centre of the field plus the row's offset
        SignAnywhere,    // a warning sign at a random spot; the emitter goes there when the sign is over
        SignFromCentre,  // a warning sign at the centre plus the offset; the emitter likewise
    };

    // the bitmap of a picture emitter
    enum class Drawing {
        None,     // not a picture emitter
        Picture,  // one of the 21 pictures, drawn at random
        Maze,     // one of the two mazes, drawn at random
    };

    // An integer of the table: fixed, or following the stage tier L, or worked out when the
    // pattern starts. Divisions by the tier truncate.
    struct Count {
        enum class Rule {
            Fixed,           // a
            Grows,           // a + L / b
            Shrinks,         // a − L, never below b
            GuidedInterval,  // the homing interval g of the ship's equipment (guidedInterval)
            Drawn,           // one uniform draw from a … b for the whole pattern
        };
        Rule rule = Rule::Fixed;
        int a = 1;
        int b = 1;

        int at(int tier, int guided, int drawn) const;
    };

    // One emitter of a pattern. A pattern with several emitters has several rows, in the order
    // they are put down. Only the fields the recipe has are used.
    struct Row {
        int pattern;                   // the pattern number
        float seconds;                 // how long the emitter fires, counted from when it is put down
        Recipe recipe;
        Where where = Where::Place;
        eng::Vec2 offset{};            // from the field's centre, for the FromCentre kinds
        int mode = 1;                  // the recipe's variant (homing: 0 anywhere, 1 near the ship; spiral: 1, 2, 3)
        float angle = 0.0f;            // headings in turns, 0.25 straight down
        float angle2 = 0.0f;
        float spread = 0.0f;
        float amplitude = 0.0f;        // the swing at tier 0
        double amplitudePerTier = 0.0; // added per tier; the product is rounded to single precision first
        float angleStep = 0.0f;
        float angleStep2 = 0.0f;
        float speed = 0.0f;            // pixels per frame
        float speedStep = 0.0f;
        float bulletAngleSpeed = 0.0f; // turns per frame every bullet curves by
        float bulletAccel = 0.0f;      // pixels per frame every bullet gains each frame
        Count count{};                 // bullets in a volley
        Count interval{};              // frames between volleys
        Count groups{};                // fans round the circle
        Count waves{};                 // fans in a cycle
        int waveInterval = 1;          // frames between two waves
        int period = 1;                // frames of a whole swing
        int rowInterval = 1;           // frames between two lines of a picture
        Drawing drawing = Drawing::None;
    };

    // what it reaches of the battle: the parts it reads, the emitters' list, the layer its signs
    // join and whose delays it sets, the battle operations it sets off, and the battle its
    // emitters fire into
    struct View {
        const SaveRecord& record;       // the shop's level, read
        const StageSetUp& setUp;        // the tier, the pattern set and the boss fight's patterns, read
        const StageRun& run;            // whether the battle is over, read
        FieldObjects& field;            // the emitters' list
        const eng::RefPtr<Ship>& ship;  // the ship, whose equipment thickens the homing stream
        const eng::Size& visibleSize;   // the field the patterns are laid out in
        eng::Node& layer;               // the battle's layer: warning signs and delays
        BattleActions& actions;         // ChangeShoot and ShooterStop
        BattleParts& fireInto;          // what an emitter's bullets join and whose ship it aims at
        View(BattleParts& battle);      // the battle hands over those parts (and converts to its view)
    };

    static constexpr int kLastOrdinaryPattern = 15;  // ordinary picks above this wrap round
    static constexpr float kLeadSeconds = 2.0f;      // a picked pattern opens fire this long after its sign
    static constexpr int kSignZ = 111;               // warning signs over the field
    static constexpr int kBossSignZ = 99;            // a boss fight's pick shows its sign under the bosses

    // the table
    static std::span<const Row> rows();              // every row, pattern by pattern
    static std::span<const Row> rowsOf(int pattern); // the rows of one pattern; empty for a number not in the table

    // starting patterns
    static void start(const View& battle, int pattern, eng::Vec2 place);  // GameScene::ChangeShoot
    static void pickOrdinary(const View& battle);                         // GameScene::preChangeShoot
    static void pickBoss(const View& battle);                             // GameScene::BossChangeShoot

    // The homing interval g of pattern 0: 25 − L, shortened by every part and skill the ship
    // carries, and never below 2, so a better-equipped ship meets a denser homing stream.
    static int guidedInterval(const View& battle);

    // A warning sign at a point: it pops up, blinks five times over 2 s, shrinks away and goes,
    // 2.2 s in all; `then` runs as it shrinks away, before it goes.
    static eng::Sprite* warningSign(const View& battle, eng::Vec2 at, int zOrder, std::function<void()> then = {});

private:
    static void announce(const View& battle, int pattern, eng::Vec2 at, int zOrder);
    static void putDown(const View& battle, const Row& row, eng::Vec2 at, int drawn);
    static std::unique_ptr<Shooter> build(const View& battle, const Row& row, eng::Vec2 at, int drawn);
    static eng::Vec2 anywhere(const View& battle);
};
