#pragma once

#include "engine/ActionInstant.h"

namespace eng {

// Takes the node out of its parent, normally as the last step of a sequence ("fade out, then
// go"). With clean-up, the node's other actions and callbacks stop too.
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    bool init(bool cleanup);

    // running
    RemoveSelf* clone() const override;
    RemoveSelf* reverse() const override;  // the same removal

protected:
    void execute() override;

private:
    bool cleanup_ = true;  // stop the node's actions and callbacks as it goes
};

}  // namespace eng
