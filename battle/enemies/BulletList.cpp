/*
 * Keeps nodes_ and states_ in step: both have the same length, and a listed bullet's slot_ is its
 * index in both. A push copies the bullet's state into the list; leaving goes through release,
 * which copies it back before the entry is dropped.
 */
#include "battle/enemies/BulletList.h"

#include "battle/enemies/Bullet.h"
#include "engine/Log.h"

#include <utility>

BulletList::~BulletList() { clear(); }

bool BulletList::push(Bullet* bullet) {
    if (!bullet) return false;
    if (bullet->list_) {
        ENG_LOG("BulletList: a bullet is listed already; left where it is");
        return false;
    }
    states_.push_back(bullet->own_);
    nodes_.emplace_back(bullet);
    bullet->list_ = this;
    bullet->slot_ = nodes_.size() - 1;
    return true;
}

bool BulletList::remove(Bullet* bullet) {
    if (!bullet || bullet->list_ != this) return false;
    // Slot 1 of 5 trades with slot 4, so no other bullet's slot_ changes.
    swap(bullet->slot_, nodes_.size() - 1);
    takeLast();
    return true;
}

void BulletList::swap(std::size_t a, std::size_t b) {
    if (a == b) return;
    std::swap(nodes_[a], nodes_[b]);
    std::swap(states_[a], states_[b]);
    nodes_[a]->slot_ = a;
    nodes_[b]->slot_ = b;
}

eng::RefPtr<Bullet> BulletList::takeLast() {
    // Needs a list that is not empty. The state goes back to the bullet before pop_back destroys
    // the listed copy.
    release(nodes_.size() - 1);
    eng::RefPtr<Bullet> last = std::move(nodes_.back());
    nodes_.pop_back();
    states_.pop_back();
    return last;
}

std::vector<eng::RefPtr<Bullet>> BulletList::takeAll() {
    for (std::size_t i = 0; i < nodes_.size(); ++i) release(i);
    std::vector<eng::RefPtr<Bullet>> all;
    all.swap(nodes_);
    states_.clear();
    return all;
}

void BulletList::clear() { takeAll(); }

void BulletList::release(std::size_t i) {
    Bullet* bullet = nodes_[i].get();
    bullet->own_ = states_[i];
    bullet->list_ = nullptr;
    bullet->slot_ = 0;
    bullet->placeNode();
}
