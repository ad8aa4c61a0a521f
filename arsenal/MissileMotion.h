#pragma once

class Energy;
class GameScene;

// The battle's weapon pass, once a frame: every weapon object on the field takes its step by its
// kind (the missiles fly straight on, the pac-man runs at its quarry, the knife shield keeps to
// the ship, the rest stay put), and the ones that have flown off or finished leave: at once, or
// after shrinking away for a moment during which they still destroy bullets.
class MissileMotion {
public:
    // the pass
    // Visits every object listed when it starts, once each; the ones that leave at once are
    // taken off the list as the pass goes, without another being skipped or visited twice.
    static void pass(GameScene& battle);

private:
    // One object's step; false when it leaves the field now.
    static bool step(GameScene& battle, Energy* energy);
    // The object shrinks to nothing and then leaves; started once, however often it is seen.
    static void shrinkAway(GameScene& battle, Energy* energy, bool knifeShield);
    // The object leaves at the next action step, without shrinking.
    static void leaveNextStep(GameScene& battle, Energy* energy);
};
