#pragma once

#include "battle/enemies/BulletState.h"
#include "engine/RefPtr.h"

#include <cstddef>
#include <vector>

class Bullet;

// The battle's enemy bullets in list order (the order the collision pass meets them in): each
// bullet's node, and beside it in the same place its state (BulletState), which a listed bullet
// reads and writes here rather than in itself. The step of every bullet and the collision pass
// walk the states as one array and reach a node only when something happens to that bullet.
// A bullet is on one list at most; off it, it keeps its state itself again. Removal is the
// fast kind: the last entry takes the free place.
class BulletList {
public:
    BulletList() = default;
    BulletList(const BulletList&) = delete;
    BulletList& operator=(const BulletList&) = delete;
    ~BulletList();  // the bullets still listed take their states back

    // reading, as a list of bullets
    std::size_t size() const { return nodes_.size(); }
    bool empty() const { return nodes_.empty(); }
    const eng::RefPtr<Bullet>& operator[](std::size_t i) const { return nodes_[i]; }
    const eng::RefPtr<Bullet>& back() const { return nodes_.back(); }
    auto begin() const { return nodes_.begin(); }
    auto end() const { return nodes_.end(); }
    const std::vector<eng::RefPtr<Bullet>>& nodes() const { return nodes_; }

    // the states, place for place with the nodes
    BulletState& state(std::size_t i) { return states_[i]; }
    const BulletState& state(std::size_t i) const { return states_[i]; }

    // changes
    bool push(Bullet* bullet);    // at the end; false (and nothing changes) for null or a bullet listed already
    bool remove(Bullet* bullet);  // the last entry takes its place; false when it is not on this list
    void swap(std::size_t a, std::size_t b);
    eng::RefPtr<Bullet> takeLast();
    std::vector<eng::RefPtr<Bullet>> takeAll();  // in list order; the list is empty after
    void clear();

private:
    friend class Bullet;

    void release(std::size_t i);  // the bullet at i keeps its state itself again

    std::vector<eng::RefPtr<Bullet>> nodes_;  // the bullets, retained
    std::vector<BulletState> states_;         // their states, in the same places
};
