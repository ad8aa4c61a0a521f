#pragma once

#include "arsenal/ArsenalState.h"
#include "battle/BattleActions.h"
#include "battle/BattleNodes.h"
#include "battle/DragControl.h"
#include "battle/FieldGeometry.h"
#include "battle/FieldObjects.h"
#include "battle/FrameState.h"
#include "battle/SaveRecord.h"
#include "battle/Ship.h"
#include "battle/StageRun.h"
#include "battle/StageSetUp.h"
#include "engine/Node.h"
#include "engine/RefPtr.h"
#include "engine/Size.h"
#include "engine/Vec2.h"

// The battle as its modules see it: its state in parts, each part's header saying who changes
// it, and the two ways back to the battle itself, its layer (for pictures, delays and timers)
// and its operations. The battle scene is built of it. A module takes a view of the parts it
// changes, made from these; what finds its battle as its parent (a bullet, a boss, the hit
// marker, the game-over layer) finds these, never the scene.
struct BattleParts {
    SaveRecord record;          // the player's progress: read from the save file, written back at the ends
    StageSetUp setUp;           // what the stage number made of this battle; chosen as it is set up, then read
    StageRun run;               // the stage's clock, counts and flags: where the run of the stage stands
    ArsenalState arsenal;       // the player's side: effects under way, boosts, the turret, the pac-man's quarry
    DragControl drag;           // the finger's drag of the ship: changed by the touch handlers only
    FrameState frame;           // the frame count, the ship's places and the circles it is touched by
    FieldObjects field;         // what is on the field: bullets, emitters, weapons, pickups, bosses
    BattleNodes nodes;          // the doors, the border, the HUD's labels, the emoticon bubble, the pause button
    eng::RefPtr<Ship> ship;     // the player's ship; kept after it leaves the field
    eng::Size visibleSize;      // 1242 × 2208 under the design policy
    eng::Node& layer;           // the battle's layer: the field's entries and pictures are its children
    BattleActions& actions;     // the battle's operations that its modules set off

    BattleParts(eng::Node& battleLayer, BattleActions& battleActions)
        : field(battleLayer), layer(battleLayer), actions(battleActions) {}
    BattleParts(const BattleParts&) = delete;
    BattleParts& operator=(const BattleParts&) = delete;

    // The battle a node is the layer of, or null for any other node.
    static BattleParts* of(eng::Node* node) { return dynamic_cast<BattleParts*>(node); }
    static const BattleParts* of(const eng::Node* node) { return dynamic_cast<const BattleParts*>(node); }

    // Where the ship is; where it was last seen when there is none.
    eng::Vec2 shipPosition() const { return ship ? ship->getPosition() : frame.shipPos; }
    // More than 50 px outside the visible area.
    bool isOut(eng::Vec2 p) const { return Field::isOut(p, visibleSize); }

protected:
    ~BattleParts() = default;  // never deleted as parts: the scene is
};
