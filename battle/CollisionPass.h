#pragma once

#include "battle/enemies/Bullet.h"
#include "engine/Rect.h"
#include "engine/RefPtr.h"
#include "engine/Vec2.h"

#include <cstdint>
#include <vector>

class BulletList;
class Energy;
struct BattleParts;
namespace eng {
class Node;
}

// The battle's collision pass, run on every third frame: every bullet on the field when it
// starts is stepped once, taken off the field if it has left it or its life is over, then
// tested against the ship, the moon and the player's weapon objects, the first weapon in list
// order that reaches it destroying it.
//
// Thousands of bullets against a hundred weapons would be a few hundred thousand circle tests
// a pass. A uniform grid over the field, built at the start of the pass, lists in each cell
// the weapons that could reach a bullet there (every weapon whose circle, grown by the largest
// bullet, or whose picture overlaps the cell), in list order, so that a bullet meets only the
// weapons near it and still meets them in the order a walk over every weapon would. A
// pac-man, which measures its distance to every bullet, is listed in every cell. Whatever the
// pass sets off (a mine bursting into its blast, the shield breaking into its burst) can change
// the weapons: the grid is checked against them after each such event and built again when
// they changed.
//
// It reads the battle's parts in place, as the bullets' steps do (the field's lists, the ship's
// circles, stealth, the visible area), finds the pac-man's quarry for the arsenal, and sets off
// what a hit does through the battle's operations (BattleActions): the ship meets a bullet, a
// bullet splashes or is cut and pays its coins, a mine bursts.
class CollisionPass {
public:
    static constexpr float kCellSize = 64;      // px per cell side: about a weapon and a bullet across
    static constexpr float kFieldMargin = 50;   // bullets this far outside the visible area are still on the field
    static constexpr float kFirstReach = 32;    // the bullets' largest outer radius a first grid allows for

    // the pass
    void run(BattleParts& battle);

    // development: off, every bullet meets every weapon object, as the model the grid is tested against
    static void setBroadPhase(bool on);
    static bool broadPhase();

private:
    // what the grid was built from, one entry per weapon object, in list order
    struct Listed {
        const Energy* weapon;  // the object in that place of the list
        float x, y;            // where it stood
        float radius;          // its circle
        int type;              // its kind
        eng::Rect box;         // its picture's box (the swiper cuts with it)
    };

    bool collide(BattleParts& battle, BulletList& bullets, std::size_t index);  // false: the bullet leaves the field
    // One weapon object (the one at `index` of the list) against a bullet at `at` of outer
    // radius `outer`: true once the bullet is destroyed. Reads the object as it is now.
    bool meet(BattleParts& battle, Bullet* bullet, eng::Vec2 at, float outer, std::size_t index);
    bool meetEvery(BattleParts& battle, Bullet* bullet, eng::Vec2 at, float outer);  // every object in list order

    // the grid
    void build(const BattleParts& battle);
    bool builtFrom(const BattleParts& battle) const;  // the weapons are still what the grid lists
    // the pass set something off: the grid and the moon's box again if needed
    void afterEvent(BattleParts& battle);
    int column(float x) const;
    int row(float y) const;

    std::vector<Listed> listed_;          // the weapons the grid was built from
    std::vector<uint32_t> cellStart_;     // cell c lists cellWeapons_[cellStart_[c] … cellStart_[c + 1])
    std::vector<uint32_t> cellWeapons_;   // places in the weapon list, ascending within a cell
    std::vector<int> spans_;              // while building: each weapon's cells (columns, then rows, first to last)
    std::vector<uint32_t> cellFill_;      // while building: the next free place in each cell's list
    int columns_ = 0;                     // cells across
    int rows_ = 0;                        // cells up
    float originX_ = 0, originY_ = 0;     // the grid's lower left corner in field coordinates
    float reach_ = kFirstReach;           // the outer radius of a bullet the grid allows for
    float reachSeen_ = 0;                 // the largest finite outer radius beyond it seen in this pass
    bool gridOn_ = false;                 // this pass uses the grid

    std::vector<eng::RefPtr<Bullet>> leaving_;  // the bullets this pass took off the list, until they leave the battle
    Bullet::Surroundings around_;         // what the bullets' steps read of the battle, taken again after every event
    const eng::Node* layer_ = nullptr;    // the battle's layer, while a pass runs
    const eng::Node* moon_ = nullptr;     // the moon as the pass found it at the start
    eng::Rect moonBox_;                   // its box, measured again after every event of the pass
};
