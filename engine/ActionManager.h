#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng {

class Action;
class Node;

// Runs the actions of every node, one frame at a time. It holds a reference to each running
// action and to each node that has actions, so a node that removes itself from inside its own
// action stays alive until that action's step returns.
class ActionManager {
public:
    // running actions
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, const Node* target) const;
    std::size_t getNumberOfRunningActionsInTarget(const Node* target) const;

    // pausing a target freezes its actions where they are
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    // frame
    void update(int64_t frames = 1);

private:
    struct Element;
    std::vector<Element*> elements_;  // one per target with actions, in order of first action
    bool updating_ = false;            // inside update: removal only marks
};

}  // namespace eng
