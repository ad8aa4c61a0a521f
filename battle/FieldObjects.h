#pragma once

#include "arsenal/Energy.h"
#include "arsenal/Item.h"
#include "battle/CollisionPass.h"
#include "battle/enemies/Boss.h"
#include "battle/enemies/Bullet.h"
#include "battle/enemies/BulletList.h"
#include "battle/enemies/BulletLife.h"
#include "battle/enemies/Shooter.h"
#include "engine/Node.h"
#include "engine/RefPtr.h"

#include <algorithm>
#include <memory>
#include <vector>

// What is on the battle's field: the enemy bullets and emitters, the player's weapon objects,
// the pickups and the bosses, with the bullets' clock and the collision pass over them. Every
// entry of a list is also a child of the battle, and joins or leaves both together through
// add and remove. The battle and the modules that put things on the field or take them off
// (emitters, items, weapons, bosses, the collision pass) change it; the autopilot, the
// recorder and the reports only read it.
struct FieldObjects {
    BulletList bullets;                              // every enemy bullet, with the state its step reads
    std::vector<eng::RefPtr<Energy>> energies;       // every weapon object of the player's side
    std::vector<eng::RefPtr<Item>> items;            // every pickup, coins included
    std::vector<eng::RefPtr<Boss>> bosses;           // every boss (several after a split)
    std::vector<std::unique_ptr<Shooter>> shooters;  // the emitters, in firing order
    eng::RefPtr<BulletLife> bulletLife;  // the clock the bullets swell, fly and expire by; a child of the battle
    CollisionPass collisionPass;         // the collision pass and the grid it sorts the weapons into

    explicit FieldObjects(eng::Node& battle) : battle_(battle) {}
    FieldObjects(const FieldObjects&) = delete;
    FieldObjects& operator=(const FieldObjects&) = delete;

    // An entry joins its list and the battle's children together.
    template <class T>
    void add(std::vector<eng::RefPtr<T>>& list, T* node, int zOrder) {
        if (!node) return;
        list.emplace_back(node);
        battle_.addChild(node, zOrder);
    }
    // An entry leaves its list and the battle together; the removal is the fast kind that does
    // not keep the list's order. False when it was not listed.
    template <class T>
    bool remove(std::vector<eng::RefPtr<T>>& list, T* node) {
        auto it = std::find(list.begin(), list.end(), node);
        if (it == list.end()) return false;
        eng::RefPtr<T> keep = *it;  // alive until it has left the battle too
        std::iter_swap(it, list.end() - 1);
        list.pop_back();
        if (keep->getParent() == &battle_) battle_.removeChild(keep.get());
        return true;
    }
    // The same for bullets, whose list keeps their states beside them.
    void add(BulletList& list, Bullet* bullet, int zOrder) {
        if (!list.push(bullet)) return;
        battle_.addChild(bullet, zOrder);
    }
    bool remove(BulletList& list, Bullet* bullet) {
        eng::RefPtr<Bullet> keep = bullet;  // alive until it has left the battle too
        if (!list.remove(bullet)) return false;
        if (keep->getParent() == &battle_) battle_.removeChild(keep.get());
        return true;
    }
    // An emitter that stops leaves its place; the others keep their firing order.
    bool removeShooter(const Shooter* shooter) {
        auto it =
            std::find_if(shooters.begin(), shooters.end(), [shooter](const auto& s) { return s.get() == shooter; });
        if (it == shooters.end()) return false;
        shooters.erase(it);
        return true;
    }

private:
    eng::Node& battle_;  // the battle whose children the entries are
};
