#pragma once

#include "battle/enemies/BossTable.h"
#include "engine/Size.h"
#include "engine/Vec2.h"

class BattleActions;
struct BattleParts;
class Boss;
struct FieldObjects;
struct SaveRecord;

namespace eng {
class Node;
}  // namespace eng

// The openings of a few boss fights: boost items laid out at once, a greeting from the boss
// followed by an assistant for the player, free mines all through the fight, and fires laid on
// the field that burn the bullets round them.
class BossSetPieces {
public:
    // what it reaches of the battle: the parts it changes or reads, the layer its pictures join
    // and whose timers it sets, and the battle operations it sets off
    struct View {
        FieldObjects& field;           // the lists of what is on the field
        const SaveRecord& record;      // the progress, which the fires' strength is read from
        const eng::Size& visibleSize;  // the field it lays things out in
        eng::Node& layer;              // the battle's layer: pictures, delays and timers
        BattleActions& actions;        // SetItem, HelpMe, DoLandminesSchedule
        View(BattleParts& battle);     // the battle hands over those parts (and converts to its view)
        View(FieldObjects& field, const SaveRecord& record, const eng::Size& visibleSize, eng::Node& layer,
             BattleActions& actions);  // the same parts, handed over by the boss fight
    };

    static constexpr int kBubbleZ = 105;
    static constexpr float kGreetingWait = 3.3f;  // before the greeting, and again before the assistant
    static constexpr float kFireClearance = 300.0f;  // boss 4's fires keep this far from the centre

    // The row's set piece; `first` is the fight's first boss, who greets.
    static void play(const View& battle, const BossTable::Row& row, Boss* first);

    // A random point well inside the field (x drawn first), where coins and fires land.
    static eng::Vec2 fieldPoint(const View& battle);

private:
    static void layItems(const View& battle);
    static void greet(const View& battle, int greeting, int assistant, Boss* first);
    static void layFires(const View& battle, BossTable::Fires fires);
    // A fire after `delay` seconds at `at`; even indices crackle. An unplaced fire still crackles.
    static void fireLater(const View& battle, float delay, eng::Vec2 at, int index, bool placed);
    static void fire(const View& battle, eng::Vec2 at, int index, bool placed);
};
