#pragma once

#include "engine/ActionInstant.h"

#include <functional>

namespace eng {

// Calls a function, typically as a step of a sequence ("wait 3 s, then go to the title").
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> function);
    bool init(std::function<void()> function);

    // running
    CallFunc* clone() const override;
    CallFunc* reverse() const override;  // the same call

protected:
    void execute() override;

private:
    std::function<void()> function_;  // what is called
};

}  // namespace eng
