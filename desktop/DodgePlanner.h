#pragma once

#include "engine/Vec2.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class Bullet;
class GameScene;

// Where the autopilot's ship should be next: it looks a little over half a second ahead, moves
// every enemy bullet along its own heading, turning and acceleration (homing ones after the ship,
// swelling ones only once they are fully there), and picks among points round the ship the one
// that keeps the widest gap to the deadly core on the frames the battle tests for hits. Items
// draw it gently; the lower middle of the field, where there is room on every side, does too.
// It only reads the battle; the same battle always gives the same choice.
class DodgePlanner {
public:
    static constexpr int kHorizon = 36;          // frames looked ahead
    static constexpr float kSafeGap = 60.0f;     // a gap this wide counts as safe; wider is no better

    struct Choice {
        eng::Vec2 target;     // where the finger should send the ship
        float gap = 0.0f;     // the narrowest predicted gap to a bullet's core on that way, pixels
    };

    // The choice for the frame that comes next; `frame` is the director's frame about to be
    // stepped, used to time bullets that are still swelling in.
    Choice choose(const GameScene& battle, int64_t frame);

    // One bullet as the planner follows it, stepped with the battle's own arithmetic while the
    // ship stays where it is now: a prediction is the battle's motion, frame by frame.
    struct Flight {
        eng::Vec2 position;   // where it is
        float angle = 0.0f;   // its heading, turns
        float speed = 0.0f;   // its step before any slow-down
    };
    static Flight flightOf(const Bullet& bullet);
    static void step(const GameScene& battle, const Bullet& bullet, eng::Vec2 ship, Flight& flight);

private:
    struct Track {                                  // one danger's places on the tested frames
        float reach = 0.0f;                         // hit when closer than this to the ship's centre
        std::vector<eng::Vec2> at;                  // per tested frame, in order
        eng::Vec2 low, high;                        // the box round every place it can hit from
    };

    void predict(const GameScene& battle, int64_t frame);
    // shipAt: the ship's place on every frame ahead (index 0 = the next frame)
    // low/high: the box round the ship's places
    float gapFor(const std::vector<eng::Vec2>& shipAt, eng::Vec2 low, eng::Vec2 high) const;

    std::unordered_map<const Bullet*, int64_t> stillSince_;  // frame a bullet was first seen not flying
    std::vector<int> testedFrames_;                          // frames ahead (1 = next) the battle tests hits on
    std::vector<Track> tracks_;                              // bullets near enough to matter, on the tested frames
    std::vector<Track> rams_;                                // bosses, on every frame: they ram whenever they touch
    eng::Vec2 lastTarget_;                                   // the previous choice, kept when nothing is better
    bool hasLast_ = false;
};
