#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace eng {

class Action;
class Node;
class Ref;

// Runs the actions of every node, one frame at a time. It holds a reference to each running
// action and to each node that has actions, so a node that removes itself from inside its own
// action stays alive until that action's step returns. An action added during a frame (by a
// touch, posted work, another action or a timed callback) first steps in the next frame; one
// added between frames, or by a scene entering at the start of one, steps in that frame.
class ActionManager {
public:
    ActionManager() = default;
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;
    ~ActionManager();

    // running actions
    void addAction(Action* action, Node* target, bool paused);
    // The same, for a node whose actions should step where they would have, had it started one
    // when `place` was reserved: a node that keeps its own time and only now and then runs an
    // action keeps its turn among the others.
    void addAction(Action* action, Node* target, bool paused, uint64_t place);
    uint64_t reservePlace() { return nextPlace_++; }
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, const Node* target) const;
    std::size_t getNumberOfRunningActionsInTarget(const Node* target) const;

    // pausing a target freezes its actions where they are
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    // frame: whatever is started during a frame, before or during its update, first steps in
    // the next one, so a 1 s action ends on the 60th frame after the one that started it
    void beginFrame() { updatePending_ = true; }
    void update(int64_t frames = 1);
    // A frame that ran no update (the director was paused) still ends: what it started steps
    // with the first update after it.
    void endFrame() {
        if (updatePending_) ++updateCount_;
        updatePending_ = false;
    }
    // For whatever keeps time the way actions do without being one: an action added now would
    // carry this stamp, and steps in every update numbered above it.
    uint64_t stampForNewAction() const { return updatePending_ ? updateCount_ + 1 : updateCount_; }
    uint64_t currentUpdate() const { return updateCount_; }  // inside update: the one running

private:
    struct Slot {
        Action* action;     // retained; null once removed (the slot goes at the end of the frame)
        uint64_t addedIn;   // the update during which it was added: it waits for the next one
    };
    struct Element {
        Node* target = nullptr;    // retained while listed
        std::vector<Slot> slots;   // its actions in the order they were added
        std::size_t live = 0;      // slots still holding an action
        bool paused = false;       // the target's actions are frozen
        bool holey = false;        // some slots are empty
        uint64_t place = 0;        // elements are walked by increasing place
    };

    Element* find(const Node* target) const;
    Element* listElement(Node* target, bool paused, uint64_t place);  // a new element for the target
    void mergeJoining();  // after an update: the elements that joined in the middle take their places
    void detach(Element* element, std::size_t slot);  // stops the action; releases it later
    void settle(Element* element);  // outside a frame: tidies one element and releases at once
    void compact();                 // after a frame: drops empty slots and finished elements
    void releasePending();          // the releases set aside, now that nothing is in the middle

    std::vector<Element*> elements_;  // one per target with actions, in order of first action;
                                      // a finished one has no target until compacted
    std::unordered_map<const Node*, Element*> byTarget_;  // the listed elements by target
    std::vector<Element*> spare_;     // emptied elements kept for reuse
    std::vector<Element*> joining_;   // made during an update for a place before the last: listed after it
    uint64_t nextPlace_ = 0;          // the place of the next element, or of the next reservation
    std::vector<Ref*> pendingRelease_;  // stopped actions and let-go targets owing a release
    std::vector<Ref*> releasing_;     // the batch being released
    uint64_t updateCount_ = 0;        // updates started so far, and frames that ran none
    bool updating_ = false;           // inside update: slots and elements stay in place
    bool updatePending_ = false;      // a frame has begun and its update has not run yet
    bool releasingNow_ = false;       // inside releasePending
    bool needsCompact_ = false;       // some element has empty slots or none live
};

}  // namespace eng
