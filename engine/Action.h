#pragma once

#include "engine/Ref.h"

#include <cstdint>

namespace eng {

class Node;

// Something a node does over time. Durations are in seconds of game time and are counted in
// whole frames (a frame is exactly 1/60 s), so a 1.0 s action finishes on the 60th frame after
// it started, whatever rounding the floats would do.
class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    // identity
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    Node* getTarget() const { return target_; }
    Node* getOriginalTarget() const { return originalTarget_; }

    // running: the action manager calls these
    virtual void startWithTarget(Node* target);
    virtual void stop();                     // called once when the action ends or is stopped
    virtual void step(int64_t frames) = 0;  // advance by whole frames (usually 1)
    virtual bool isDone() const = 0;
    virtual Action* clone() const = 0;       // a fresh copy, not started
    virtual Action* reverse() const;         // the opposite action where one exists, else null

protected:
    Node* target_ = nullptr;          // the node being acted on while running (not retained)
    Node* originalTarget_ = nullptr;  // the node the action was started on
    int tag_ = kInvalidTag;           // lets the owner find or stop the action again
};

}  // namespace eng
