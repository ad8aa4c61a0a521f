#pragma once

#include "engine/RefPtr.h"
#include "engine/Size.h"

namespace eng {
class Node;
}  // namespace eng

class BattleActions;
struct BattleParts;
class Energy;
struct ArsenalState;
struct FieldObjects;
class Ship;

// The battle's weapon pass, once a frame: every weapon object on the field takes its step by its
// kind (the missiles fly straight on, the pac-man runs at its quarry, the knife shield keeps to
// the ship, the rest stay put), and the ones that have flown off or finished leave: at once, or
// after shrinking away for a moment during which they still destroy bullets.
class MissileMotion {
public:
    // what it reaches of the battle: the parts it changes or reads, the layer its pictures
    // are on, and the battle operations it sets off
    struct View {
        ArsenalState& arsenal;         // the player's side's effects and boosts
        FieldObjects& field;           // the lists of what is on the field
        eng::RefPtr<Ship>& ship;       // the ship
        const eng::Size& visibleSize;  // the field it lays things out in
        eng::Node& layer;              // the battle's layer, which the weapon objects are children of
        BattleActions& actions;        // deleteBomb, deleteSuperShield
        View(BattleParts& battle);     // the battle hands over those parts (and converts to its view)
    };

    // the pass
    // Visits every object listed when it starts, once each; the ones that leave at once are
    // taken off the list as the pass goes, without another being skipped or visited twice.
    static void pass(const View& battle);

private:
    // One object's step; false when it leaves the field now.
    static bool step(const View& battle, Energy* energy);
    // The object shrinks to nothing and then leaves; started once, however often it is seen.
    static void shrinkAway(const View& battle, Energy* energy, bool knifeShield);
    // The object leaves at the next action step, without shrinking.
    static void leaveNextStep(const View& battle, Energy* energy);
};
