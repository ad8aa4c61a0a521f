#pragma once

#include "engine/Vec2.h"

#include <cstdint>
#include <string>

class GameScene;

// A digest of where a run stands, for checking a replay against its recording: the battle's
// ship, every bullet's flight, the weapon objects, the pickups, the bosses, the emitters, the
// coins and the stage clock, bit for bit, and the random sources' state. Two runs that played
// alike give the same digest; the smallest drift in a float gives another. Reading it changes
// nothing in the game (no random draw, no node touched).
class BattleStateHash {
public:
    // The running game now: its battle when one runs, else which scene shows; the random
    // sources' state in either case. With `outside`, also what the game took from outside:
    // the promotion client's state and the coins and stages in the save (what recordings of
    // version 2 check; version 1 digests cover the rest only).
    static uint64_t ofRunningGame(bool outside = true);
    static uint64_t ofBattle(const GameScene& battle);

private:
    static constexpr uint64_t kOffset = 0xcbf29ce484222325ull;  // 64-bit FNV-1a
    static constexpr uint64_t kPrime = 0x100000001b3ull;

    // adding to the digest
    void bytes(const void* data, std::size_t size);
    void add(uint64_t value) { bytes(&value, sizeof value); }
    void add(int value) { add(static_cast<uint64_t>(static_cast<int64_t>(value))); }
    void add(bool value) { add(static_cast<uint64_t>(value)); }
    void add(float value);  // its bits, so -0 and 0 differ as the floats do
    void add(eng::Vec2 value) { add(value.x), add(value.y); }
    void add(const std::string& text);
    void addBattle(const GameScene& battle);
    void addOutside();

    uint64_t value_ = kOffset;
};
