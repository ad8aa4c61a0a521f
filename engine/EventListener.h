#pragma once

#include "engine/Ref.h"

namespace eng {

class Node;

// Something that wants input events. It is either attached to a node, and then offered events
// in the order the nodes are drawn (topmost first) while that node is in the running scene, or
// registered with a fixed priority: negative ones hear before every node, positive ones after.
class EventListener : public Ref {
public:
    // state
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    bool isRegistered() const { return registered_; }
    Node* getAssociatedNode() const { return node_; }  // null for a fixed-priority listener
    int getFixedPriority() const { return fixedPriority_; }

    virtual bool init() { return true; }

protected:
    EventListener() = default;
    ~EventListener() override;

private:
    friend class EventDispatcher;

    bool enabled_ = true;      // a disabled listener is skipped but keeps its place
    bool registered_ = false;  // held by the dispatcher; cleared the moment it is removed
    Node* node_ = nullptr;     // the node whose place in the drawing order ranks it (not retained)
    int fixedPriority_ = 0;    // rank of a listener without a node; 0 for node listeners
    unsigned long long order_ = 0;  // when it was registered: ties among fixed priorities
};

}  // namespace eng
